// The attribute arrays of a slice: composites of a name in "first" and a value in "second".
// A unit that is no array throws kNotAnArray, and a text that is none Por::kConversionFailed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "por/handle/const_unit.h"

namespace ZqmRestApi::RecoveryPoints {

// Por::Util::GetText: as UTF-8, and a failure names the path.
std::string ReadStringValue(const Por::ConstUnit& unit);

// The value of the first attribute of that name.
std::optional<std::string> GetArchiveAttribute(const Por::ConstUnit& attributes,
                                               std::string_view name);

// The comma-separated pieces of "applications", empty ones included; none when it is absent or
// empty.
std::vector<std::string> GetApplications(const Por::ConstUnit& attributes);

// Filters for PorJsonMapper::MapIf. They return false when the attribute is absent.
bool ConvertTextAttribute(std::string_view name, const Por::ConstUnit& attributes,
                          Json::Value& out);
bool ConvertVmKind(const Por::ConstUnit& attributes, Json::Value& out);
// Also false when the list is empty.
bool ConvertApplications(const Por::ConstUnit& attributes, Json::Value& out);

}  // namespace ZqmRestApi::RecoveryPoints
