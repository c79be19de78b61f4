#include "json/object_text.h"

#include <algorithm>
#include <ranges>

#include "json/strict.h"

namespace StrictJson {

ObjectText::ObjectText() = default;
ObjectText::ObjectText(ObjectText&&) noexcept = default;
ObjectText& ObjectText::operator=(ObjectText&&) noexcept = default;
ObjectText::~ObjectText() = default;

void ObjectText::EndText() {
  if (!members_.empty()) members_.back().textSize = texts_.size() - members_.back().text;
}

void ObjectText::Append(std::string_view name, std::size_t nested) {
  EndText();
  members_.push_back({names_.size(), name.size(), texts_.size(), 0, nested});
  names_ += name;
}

std::string& ObjectText::Add(std::string_view name) {
  Append(name, kValue);
  return texts_;
}

ObjectText& ObjectText::Nested(std::string_view name) {
  const auto member =
      std::ranges::find(members_, name, [this](const Member& m) { return NameOf(m); });
  if (member == members_.end()) {
    Append(name, nested_.size());
    return *nested_.emplace_back(std::make_unique<ObjectText>());
  }
  if (member->nested == kValue) {
    throw NameClash("a value and an object have one name: " + std::string(name));
  }
  return *nested_[member->nested];
}

void ObjectText::AppendTo(std::string& text) {
  if (members_.empty()) {
    text += "null";
    return;
  }
  EndText();
  // Names compare as Json::Value compares them: bytes as unsigned, a prefix first.
  const auto name = [this](const Member& member) { return NameOf(member); };
  std::ranges::sort(members_, {}, name);
  const auto twice = std::ranges::adjacent_find(members_, {}, name);
  if (twice != members_.end())
    throw NameClash("a name is given twice: " + std::string(name(*twice)));
  text.reserve(text.size() + names_.size() + texts_.size() + 4 * members_.size() + 2);
  text += '{';
  for (const Member& member : members_) {
    if (&member != members_.data()) text += ',';
    AppendQuoted(name(member), text);
    text += ':';
    if (member.nested != kValue) {
      nested_[member.nested]->AppendTo(text);
    } else {
      text.append(texts_, member.text, member.textSize);
    }
  }
  text += '}';
}

}  // namespace StrictJson
