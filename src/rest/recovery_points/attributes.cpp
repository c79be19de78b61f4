/*
 * Looks up values by name in arrays of name and value pairs and turns them into text or JSON.
 * Every lookup goes through FindAttribute, which walks the array from the front. The Convert
 * functions write to their output only when they return true, so a caller can leave the property
 * out on false.
 */
#include "rest/recovery_points/attributes.h"

#include <charconv>

#include "common/text/strings.h"
#include "por/handle/value_getter.h"
#include "rest/errors.h"
#include "rest/recovery_points/vocabulary.h"

namespace ZqmRestApi::RecoveryPoints {
namespace {

using Por::ConstUnit;

// An empty optional means that no attribute has the name. An attribute that is found but lacks
// "second" still counts as found.
std::optional<ConstUnit> FindAttribute(const ConstUnit& attributes, std::string_view name) {
  if (!attributes.IsArray()) {
    throw Common::Error(kNotAnArray,
                        "Error while processing attributes: por element is not an array");
  }
  for (std::uint64_t i = 0; i < attributes.GetArraySize(); ++i) {
    const ConstUnit attribute = attributes.GetElement(i).ToConstUnit();
    if (ReadStringValue(attribute.Get("first")) == name) return attribute.Get("second");
  }
  return std::nullopt;
}

// A dword, or its decimal text; any other text is 0.
std::uint32_t ReadNumber(const ConstUnit& value) {
  if (!value.Exists() || Por::AsValue<Common::String>(value.GetUnit()) == nullptr) {
    return Por::Util::GetValue<Por::DWord>(value);
  }
  const std::string text = ReadStringValue(value);
  const char* end = text.data() + text.size();
  std::uint32_t number = 0;
  // The whole text must be digits: "12" gives 12 and "12a" gives 0. For "4294967296", which does
  // not fit, from_chars leaves the initial 0 in place.
  return std::from_chars(text.data(), end, number).ptr == end ? number : 0;
}

}  // namespace

std::string ReadStringValue(const ConstUnit& unit) { return Por::Util::GetText(unit); }

std::optional<std::string> GetArchiveAttribute(const ConstUnit& attributes, std::string_view name) {
  const std::optional<ConstUnit> value = FindAttribute(attributes, name);
  return value ? std::optional(ReadStringValue(*value)) : std::nullopt;
}

std::vector<std::string> GetApplications(const ConstUnit& attributes) {
  const std::string text = GetArchiveAttribute(attributes, "applications").value_or("");
  if (text.empty()) return {};
  const std::vector<std::string_view> pieces = Common::Split(text, ',');
  // The pieces are views into the local text, so they are copied into strings before it goes away.
  return {pieces.begin(), pieces.end()};
}

bool ConvertTextAttribute(std::string_view name, const ConstUnit& attributes, Json::Value& out) {
  const std::optional<std::string> text = GetArchiveAttribute(attributes, name);
  if (text) out = *text;
  return text.has_value();
}

bool ConvertVmKind(const ConstUnit& attributes, Json::Value& out) {
  const std::optional<ConstUnit> value = FindAttribute(attributes, "vm_kind");
  // The kind may be stored as number or as text; 2 and "2" both become "virtual_machine".
  if (value) out = LookupEnumName(ReadNumber(*value), kVmKindNames);
  return value.has_value();
}

bool ConvertApplications(const ConstUnit& attributes, Json::Value& out) {
  const std::vector<std::string> names = GetApplications(attributes);
  // Empty pieces are kept, so "mssql,,ad" yields three entries, the middle one empty.
  for (const std::string& name : names) out.append(name);
  return !names.empty();
}

}  // namespace ZqmRestApi::RecoveryPoints
