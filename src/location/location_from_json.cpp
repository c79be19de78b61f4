/*
 * Turns a JSON object into a reference unit with three texts from the object and a fixed type and
 * version.
 */
#include "location/location_from_json.h"

#include "json/strict.h"

namespace LocationManagement {
namespace {

constexpr Por::SDWord kReferenceType = 40;
constexpr std::string_view kReferenceVersion = "4";

// A missing member reads as null and so gives empty text; a boolean counts as text.
Common::String TextOrEmpty(const Json::Value& value) {
  if (!value.isString() && !value.isBool()) return {};
  return Common::ToUtf16String(StrictJson::AsString(value));
}

}  // namespace

Por::Unit LocationFromJson(const Json::Value& json) {
  Por::Unit location;
  // Must precede the lookups, as JsonCpp fails when an array is indexed by name.
  if (json.type() != Json::objectValue) return location;
  location.Get("ID").SetString(TextOrEmpty(json["id"]));
  location.Get("Name").SetString(TextOrEmpty(json["name"]));
  location.Get("Locator").SetString(TextOrEmpty(json["locator"]));
  location.Get("Type").Set(location.GetFactory().CreateSDWord(kReferenceType));
  location.Get("Version").SetString(kReferenceVersion);
  return location;
}

}  // namespace LocationManagement
