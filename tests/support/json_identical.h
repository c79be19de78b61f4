#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <json/reader.h>
#include <json/value.h>

namespace TestSupport {

// Equal JSON that is also typed alike, which operator== alone does not show for an object's
// members: 1 as Int is not 1 as UInt.
inline bool IdenticalJson(const Json::Value& value, const Json::Value& other) {
  if (value.type() != other.type() || value.size() != other.size()) return false;
  if (value.isArray()) {
    for (Json::ArrayIndex index = 0; index < value.size(); ++index) {
      if (!IdenticalJson(value[index], other[index])) return false;
    }
    return true;
  }
  if (value.isObject()) {
    for (auto member = value.begin(); member != value.end(); ++member) {
      const std::string name = member.name();
      const Json::Value* found = other.find(name.data(), name.data() + name.size());
      if (found == nullptr || !IdenticalJson(*member, *found)) return false;
    }
    return true;
  }
  return value == other;
}

// jsoncpp's reader in its strict mode, the oracle of the plain reader (json/plain_reader.h).
inline bool ReadStrictly(std::string_view text, Json::Value& out) {
  static const Json::CharReaderBuilder kBuilder = [] {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    return builder;
  }();
  const std::unique_ptr<Json::CharReader> reader(kBuilder.newCharReader());
  try {
    return reader->parse(text.data(), text.data() + text.size(), &out, nullptr);
  } catch (const Json::Exception&) {  // Too deep a nesting.
    return false;
  }
}

}  // namespace TestSupport
