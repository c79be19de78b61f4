// Units into JSON documents. Most documents are a table:
//
//   constexpr EnumName kColourNames[] = {{0, "red"}, {1, "green"}};
//   constexpr Field kFields[] = {
//       {{"ID", "id"}},
//       {"Name"},
//       {".Paint.Colour", AsEnum<kColourNames>},
//       {"Dates", AsArrayOf<ConvertDate>},
//   };
//   return MapFields(unit, kFields);
//
// PorJsonMapper does the same field by field, and with defaults. Failures are Common::Errors.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <json/value.h>

#include "por/handle/const_unit.h"

namespace ZqmRestApi {

struct EnumName {
  std::uint32_t value;
  std::string_view name;
};
using EnumNameTable = std::span<const EnumName>;

using ConvertFunction = Json::Value(const Por::ConstUnit& unit);
using Converter = std::function<ConvertFunction>;

// The name in the first row with that value, else the fallback.
std::string LookupEnumName(std::uint32_t value, EnumNameTable names,
                           std::string_view fallback = "unknown");

// A path that begins with "." leads through nested objects; any other is one key, dots and all.
// Each key gets its first letter in lower case, so "ID" becomes "iD".
void SetJsonByPath(Json::Value value, std::string_view path, Json::Value& target);

// The value of a string unit, through the deserializer and with its errors.
std::string ReadUtf8String(const Por::ConstUnit& unit);

// As UTF-8; empty for a missing unit. Throws Por::kConversionFailed.
std::string ReadTextIfPresent(const Por::ConstUnit& unit);

// An error gives its error document. Nil, blobs, arrays and composites throw kNoJsonForm.
Json::Value ConvertScalar(const Por::ConstUnit& unit);
// Takes a dword only; throws Por::kConversionFailed.
Json::Value ConvertEnum(const Por::ConstUnit& unit, EnumNameTable names);

// These throw kNotAnArray. For an empty array the first two give null and the third gives [].
Json::Value ProcessArray(const Por::ConstUnit& array, const Converter& convert);
void ForEachElement(const Por::ConstUnit& array,
                    const std::function<void(const Por::ConstUnit&)>& visit);
Json::Value RemapForEach(const Por::ConstUnit& array, EnumNameTable names);
Json::Value ConvertStringArray(const Por::ConstUnit& array);

// Where a value is read and where it is written. The empty Por path is the source itself.
struct FieldPath {
  constexpr FieldPath(const char* both) : por(both), json(both) {}
  constexpr FieldPath(const char* porPath, const char* jsonPath) : por(porPath), json(jsonPath) {}

  std::string_view por;
  std::string_view json;
};

// Builds the document of one unit. Where the source has nothing at a path, the fallback is written
// unless it is null. A unit marked "Nil" counts as present.
class PorJsonMapper {
 public:
  // Returns false to have nothing written.
  using Filter = std::function<bool(const Por::ConstUnit& unit, Json::Value& out)>;

  explicit PorJsonMapper(const Por::ConstUnit& source) : source_(source) {}

  void Map(FieldPath path, const Json::Value& fallback = {});
  void MapEnum(FieldPath path, EnumNameTable names, const Json::Value& fallback = {});
  void MapConverted(FieldPath path, const Converter& convert, const Json::Value& fallback = {});
  void MapIf(FieldPath path, const Filter& filter, const Json::Value& fallback = {});

  // Null until something has been written.
  Json::Value GetResult() const& { return result_; }
  Json::Value GetResult() && { return std::move(result_); }

 private:
  Por::ConstUnit source_;
  Json::Value result_;
};

struct Field {
  FieldPath path;
  ConvertFunction* convert = ConvertScalar;
};

// The document of those fields that the unit has; null when it has none.
Json::Value MapFields(const Por::ConstUnit& unit, std::span<const Field> fields);

// The functions above, bound to their second argument for use in a Field.
template <const auto& kNames>
Json::Value AsEnum(const Por::ConstUnit& unit) {
  return ConvertEnum(unit, kNames);
}

template <const auto& kNames>
Json::Value AsEnumArray(const Por::ConstUnit& array) {
  return RemapForEach(array, kNames);
}

template <ConvertFunction* kConvert>
Json::Value AsArrayOf(const Por::ConstUnit& array) {
  return ProcessArray(array, kConvert);
}

}  // namespace ZqmRestApi
