// Units into JSON documents. Most documents are a table:
//
//   constexpr EnumName kColourNames[] = {{0, "red"}, {1, "green"}};
//   constexpr Field kFields[] = {
//       {{"ID", "id"}},
//       {"Name"},
//       {".Paint.Colour", AsEnum<kColourNames>},
//       {"Dates", AsArrayOf<WriteTable<kDateFields>>},
//       {{"Hidden", "hidden"}, ConvertScalar, false},  // false where the unit has no "Hidden"
//   };
//   return MapFields(unit, kFields);
//
// PorJsonMapper does the same field by field, and with filters and converters that are not
// constants. Failures are Common::Errors.
//
// WriteTable writes a table's document straight to text, as StrictJson::AppendCompact would write
// MapFields' document. Each field is converted in the order of the table, so that the first to fail
// is the one that fails, and its text is kept; the texts are then written in the order of the
// document's members (FieldOrder). A table whose text would not be its document, because two of its
// fields write one member or one writes into another's, does not compile as a WriteTable. A table
// within a table is AsTable, and ToJson reads back the document of anything written as text.
//
// A mapper resolves its source once and finds each field below it. A scalar is written from its
// unit; any other conversion is given a handle that starts at the field's unit and names the whole
// path in its failures.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <json/value.h>

#include "por/handle/const_unit.h"
#include "por/handle/path_utils.h"

namespace ZqmRestApi {

struct EnumName {
  std::uint32_t value;
  std::string_view name;
};
using EnumNameTable = std::span<const EnumName>;

using ConvertFunction = Json::Value(const Por::ConstUnit& unit);
// Appends the compact text of a document.
using WriteFunction = void(const Por::ConstUnit& unit, std::string& text);
// Returns false to have nothing written.
using FilterFunction = bool(const Por::ConstUnit& unit, Json::Value& out);
using Converter = std::function<ConvertFunction>;

// The name in the first row with that value, else nothing or the fallback.
std::optional<std::string_view> FindEnumName(std::uint32_t value, EnumNameTable names);
std::string LookupEnumName(std::uint32_t value, EnumNameTable names,
                           std::string_view fallback = "unknown");

// A table of texts by text. Several values are joined by commas.
using TextPair = std::pair<std::string_view, std::string_view>;

// The value in the first row whose key is exactly `key`; nothing, or the empty text, when there is
// none.
std::optional<std::string_view> FindValue(std::string_view key, std::span<const TextPair> pairs);
std::string_view LookupValue(std::string_view key, std::span<const TextPair> pairs);

// A path that begins with "." leads through nested objects; any other is one key, dots and all.
// Each key gets its first letter in lower case, so "ID" becomes "iD".
void SetJsonByPath(Json::Value value, std::string_view path, Json::Value& target);

// The value of a string unit, through the deserializer and with its errors: those of
// Por::Util::GetText for the unit itself, which name no path.
std::string ReadUtf8String(const Por::View::Unit& unit,
                           const Por::Construction::UnitFactory& factory);
std::string ReadUtf8String(const Por::ConstUnit& unit);

// An error gives its error document. Nil, blobs, arrays and composites throw kNoJsonForm.
Json::Value ConvertScalar(const Por::ConstUnit& unit);
// The document whose compact text `write` appends, with its failures.
Json::Value ToJson(WriteFunction* write, const Por::ConstUnit& unit);
// The same as a ConvertFunction: a document's converter for the callers that want a tree is this
// over the one function that writes the document.
template <WriteFunction* kWrite>
Json::Value DocumentOf(const Por::ConstUnit& unit) {
  return ToJson(kWrite, unit);
}
// Takes a dword only; throws Por::kConversionFailed.
Json::Value ConvertEnum(const Por::ConstUnit& unit, EnumNameTable names);

// These throw kNotAnArray. For an empty array the first two give null and the third gives [].
Json::Value ProcessArray(const Por::ConstUnit& array, const Converter& convert);
void ForEachElement(const Por::ConstUnit& array,
                    const std::function<void(const Por::ConstUnit&)>& visit);
Json::Value RemapForEach(const Por::ConstUnit& array, EnumNameTable names);
Json::Value ConvertStringArray(const Por::ConstUnit& array);

// How a table makes the value of a field: a function that gives its document, one that writes its
// text, or the name of a number (AsEnum).
struct Conversion {
  constexpr Conversion(ConvertFunction* convert) : function(convert) {}
  constexpr Conversion(WriteFunction* writeText) : write(writeText) {}
  constexpr explicit Conversion(EnumNameTable enumNames) : names(enumNames) {}

  Json::Value operator()(const Por::ConstUnit& unit) const;
  // The compact text of the value, appended.
  void WriteText(const Por::ConstUnit& unit, std::string& text) const;

  // One of these three.
  ConvertFunction* function = nullptr;
  WriteFunction* write = nullptr;
  EnumNameTable names;
};

// Where a value is read and where it is written. The empty Por path is the source itself.
struct FieldPath {
  template <std::size_t kSize>
  consteval FieldPath(const char (&both)[kSize]) : FieldPath(both, both) {}
  template <std::size_t kPorSize, std::size_t kJsonSize>
  consteval FieldPath(const char (&porPath)[kPorSize], const char (&jsonPath)[kJsonSize])
      : por(porPath), json(jsonPath) {}

  Por::Util::FixedPath por;
  std::string_view json;
};

// What a field is where the source has nothing: no member, or a constant.
class Fallback {
 public:
  constexpr Fallback() = default;
  constexpr Fallback(bool value) : kind_(Kind::Boolean), boolean_(value) {}
  constexpr Fallback(int value) : kind_(Kind::Number), number_(value) {}
  constexpr Fallback(const char* text) : kind_(Kind::Text), text_(text) {}

  // Null for none.
  Json::Value ToJson() const;
  // Its compact text, appended; not for none.
  void AppendText(std::string& text) const;
  constexpr bool IsNone() const { return kind_ == Kind::None; }

 private:
  enum class Kind { None, Boolean, Number, Text };
  Kind kind_ = Kind::None;
  bool boolean_ = false;
  int number_ = 0;
  const char* text_ = "";
};

struct Field;

// The fields of tables in the order of the members of their document; see WriteTable. The tables
// must outlive it.
class FieldOrder {
 public:
  // The most fields, and the deepest nesting of objects, that a table written as text may have.
  static constexpr std::size_t kFields = 32;
  static constexpr std::size_t kDepth = 8;

 private:
  friend class PorJsonMapper;
  // Only for tables that have their text form, which WriteTable asserts: so no more fields, nor
  // deeper nesting, than the writer has room for.
  template <const auto&... kTables>
  friend void WriteTable(const Por::ConstUnit& unit, std::string& text);

  explicit FieldOrder(std::initializer_list<std::span<const Field>> tables);

  struct Entry {
    std::size_t index;  // Of the field, in the order of the tables.
    // The members of the JSON path, as ToKey makes their names, and the same quoted.
    std::vector<std::string> names;
    std::vector<std::string> quoted;
  };

  std::vector<const Field*> fields_;  // In the order of the tables.
  std::vector<Entry> entries_;
};

// Builds the document of one unit. Where the source has nothing at a path, the fallback is written
// unless it is null. A unit marked "Nil" counts as present. One thread at a time uses a mapper, and
// the source's tree stays as it is while the mapper lives.
class PorJsonMapper {
 public:
  // Returns false to have nothing written.
  using Filter = std::function<bool(const Por::ConstUnit& unit, Json::Value& out)>;

  explicit PorJsonMapper(const Por::ConstUnit& source) : source_(source) {}

  void Map(FieldPath path, const Json::Value& fallback = {});
  void MapEnum(FieldPath path, EnumNameTable names, const Json::Value& fallback = {});
  void MapConverted(FieldPath path, const Converter& convert, const Json::Value& fallback = {});
  void MapIf(FieldPath path, const Filter& filter, const Json::Value& fallback = {});
  // In table order.
  void MapFields(std::span<const Field> fields);
  // Their document written as text, appended; see WriteTable below.
  void WriteFields(const FieldOrder& order, std::string& text);

  // Null until something has been written.
  Json::Value GetResult() const& { return result_; }
  Json::Value GetResult() && { return std::move(result_); }

 private:
  // `convert(handle, out)` returns false to have nothing written.
  // `fallback` is a Json::Value or a Fallback.
  void MapWith(FieldPath path, const auto& fallback, const auto& convert);
  // Appends the text of the field's value and returns true, if the field has one.
  bool WriteValue(const Field& field, std::string& text);
  // Calls `present(unit, handle)` with the field's unit and a function that makes a handle on it
  // that names the whole path, or `absent()` where the source has nothing at the path. For the
  // empty path the unit is null and the handle is the source's.
  template <typename Present, typename Absent>
  auto WithField(const FieldPath& path, const Present& present, const Absent& absent);

  Por::ConstUnit source_;
  // The source's unit, which is kept alive, and what finds the fields below it; none until the
  // first field is looked for, and then none when the source does not exist.
  std::shared_ptr<const Por::View::Unit> resolved_;
  std::optional<Por::Util::PathFinder> finder_;
  bool isResolved_ = false;
  Json::Value result_;
};

struct Field {
  FieldPath path;
  Conversion convert = ConvertScalar;
  Fallback fallback = {};
  FilterFunction* filter = nullptr;  // In place of `convert`, when there is one.
};

// A field for PorJsonMapper::MapIf.
constexpr Field FilteredField(FieldPath path, FilterFunction* filter) {
  return {path, ConvertScalar, {}, filter};
}

// The document of those fields that the unit has, and of the fallbacks; null when there are none.
Json::Value MapFields(const Por::ConstUnit& unit, std::span<const Field> fields);

namespace Detail {

// Calls `visit` with each member of a JSON path in turn, as SetJsonByPath takes it apart.
template <typename Visit>
constexpr void ForEachKey(std::string_view path, const Visit& visit) {
  if (!path.starts_with('.')) return visit(path);
  for (std::string_view rest = path.substr(1);;) {
    const std::size_t end = std::min(rest.find('.'), rest.size());
    visit(rest.substr(0, end));
    if (end == rest.size()) return;
    rest.remove_prefix(end + 1);
  }
}

// The members of a JSON path; a count beyond the array is too deep, and then only the first ones
// are kept.
struct JsonKeys {
  std::array<std::string_view, FieldOrder::kDepth + 1> names{};
  std::size_t count = 0;
};
constexpr JsonKeys KeysOf(std::string_view path) {
  JsonKeys keys;
  ForEachKey(path, [&keys](std::string_view name) {
    if (keys.count < keys.names.size()) keys.names[keys.count] = name;
    ++keys.count;
  });
  return keys;
}
// As the names that ToKey makes of them compare.
constexpr bool SameKey(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() &&
         (a.empty() || (lower(a.front()) == lower(b.front()) && a.substr(1) == b.substr(1)));
}
// Whether the members of path `outer` are the first ones of path `inner`, or all of them.
constexpr bool Encloses(std::string_view outer, std::string_view inner) {
  const JsonKeys a = KeysOf(outer);
  const JsonKeys b = KeysOf(inner);
  if (a.count > b.count || b.count > b.names.size()) return false;
  for (std::size_t i = 0; i < a.count; ++i) {
    if (!SameKey(a.names[i], b.names[i])) return false;
  }
  return true;
}

}  // namespace Detail

// Whether the fields of these tables, together, have their document as text: no two write one
// member, none writes into another's, and neither their number nor their nesting is too large.
consteval bool HasTextForm(std::initializer_list<std::span<const Field>> tables) {
  std::size_t count = 0;
  for (const std::span<const Field> table : tables) {
    for (const Field& field : table) {
      if (Detail::KeysOf(field.path.json).count > FieldOrder::kDepth) return false;
      std::size_t other = 0;
      for (const std::span<const Field> second : tables) {
        for (const Field& against : second) {
          if (other++ != count && Detail::Encloses(field.path.json, against.path.json)) {
            return false;
          }
        }
      }
      ++count;
    }
  }
  return count <= FieldOrder::kFields;
}

// The compact text of the document of MapFields over these tables, appended, with its failures.
void WriteFields(const Por::ConstUnit& unit, const FieldOrder& order, std::string& text);
template <const auto&... kTables>
void WriteTable(const Por::ConstUnit& unit, std::string& text) {
  static_assert(HasTextForm({kTables...}), "the table does not have its document as text");
  static const FieldOrder kOrder{kTables...};
  WriteFields(unit, kOrder, text);
}
// A table as the conversion of a field of another.
template <const auto&... kTables>
inline constexpr Conversion AsTable{WriteTable<kTables...>};

// The texts of ConvertScalar for the unit itself, and of ProcessArray with the element's
// conversion, with their failures.
void WriteScalar(const Por::View::Unit& unit, std::string& text);
void WriteArray(const Por::ConstUnit& array, const Conversion& element, std::string& text);

template <const auto& kNames>
inline constexpr Conversion AsEnum{EnumNameTable(kNames)};

template <const auto& kNames>
Json::Value AsEnumArray(const Por::ConstUnit& array) {
  return RemapForEach(array, kNames);
}

// An array whose elements each have a ConvertFunction or a WriteFunction (a table's WriteTable).
template <auto kElement>
void WriteArrayOf(const Por::ConstUnit& array, std::string& text) {
  WriteArray(array, Conversion(kElement), text);
}
template <auto kElement>
inline constexpr Conversion AsArrayOf{WriteArrayOf<kElement>};

}  // namespace ZqmRestApi
