// A JSON object written as text while its members come in any order: AppendTo writes what
// AppendCompact writes of a Json::Value with the same members, their names in ascending byte order,
// and null for an object without members. The caller writes each member's value as compact text.
// One thread at a time uses an object.
//
//   StrictJson::ObjectText document;
//   document.Add("name") += R"("Plan")";
//   document.Nested("scheme").Add("type") += R"("simple")";
//   document.AppendTo(text);  // {"name":"Plan","scheme":{"type":"simple"}}
//
// Where a Json::Value would let a later member replace an earlier one of the same name, this one
// throws NameClash, so that a caller can fall back on building the Json::Value.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace StrictJson {

class ObjectText {
 public:
  class NameClash : public std::logic_error {
   public:
    using logic_error::logic_error;
  };

  ObjectText();
  ObjectText(ObjectText&&) noexcept;
  ObjectText& operator=(ObjectText&&) noexcept;
  ~ObjectText();

  // Where the text of a new member's value goes: the caller appends it before it names another
  // member of this object. The text is kept with that of the other members.
  std::string& Add(std::string_view name);
  // The nested object of that name, made as a member if there is none. Throws NameClash when the
  // name holds a value.
  ObjectText& Nested(std::string_view name);

  bool IsEmpty() const { return members_.empty(); }

  // Throws NameClash when a name was given twice.
  void AppendTo(std::string& text);

 private:
  struct Member {
    std::size_t name;  // In names_.
    std::size_t nameSize;
    std::size_t text;      // In texts_.
    std::size_t textSize;  // Known once the next member is named.
    std::size_t nested;    // In nested_, or kValue.
  };
  static constexpr std::size_t kValue = -1;

  std::string_view NameOf(const Member& member) const {
    return std::string_view(names_).substr(member.name, member.nameSize);
  }
  void Append(std::string_view name, std::size_t nested);
  void EndText();

  std::string names_;
  std::string texts_;
  std::vector<Member> members_;
  std::vector<std::unique_ptr<ObjectText>> nested_;
};

}  // namespace StrictJson
