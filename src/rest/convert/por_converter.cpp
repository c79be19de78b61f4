#include "rest/convert/por_converter.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "common/text/strings.h"
#include "http/error_response.h"
#include "json/strict.h"
#include "por/handle/path_utils.h"
#include "por/handle/value_getter.h"
#include "por/model/cast.h"
#include "por/model/visit.h"
#include "por/ops/properties.h"
#include "por/serialize/to_unit.h"
#include "rest/errors.h"

namespace ZqmRestApi {
namespace {

// What a number is that its table does not name.
constexpr std::string_view kUnknownName = "unknown";

// Callers may match the text, misspelt as it is.
constexpr char kRemappingNoArray[] = "Error while remaping: por element is not an array";

std::string ToKey(std::string_view name) {
  std::string key(name);
  if (!key.empty()) key.front() = Common::ToAsciiLower(key.front());
  return key;
}

std::uint64_t SizeOfArray(const Por::ConstUnit& array, const char* failure,
                          Common::LineTag where = Common::LineTag::Here()) {
  if (!array.IsArray()) throw Common::Error(kNotAnArray, failure, where);
  return array.GetArraySize();
}

// Unlike a handle rooted at the element, this one has a path for errors to name.
Por::ConstUnit ElementByPath(const Por::ConstUnit& array, std::uint64_t index) {
  return array.Get(std::to_string(index));
}

template <typename Value>
Json::Value ValueToJson(const Value& value) {
  using enum Por::Kind;
  constexpr Por::Kind kKind = Value::kKind;
  if constexpr (kKind == Nil || kKind == Blob || kKind == Array || kKind == Composite) {
    throw Common::Error(kNoJsonForm, "Conversion not supported");
  } else if constexpr (kKind == Boolean || kKind == Double) {
    return value.Get();
  } else if constexpr (kKind == Guid) {
    return Common::GuidToString(value.Get());
  } else if constexpr (kKind == String) {
    return Common::ConvertToUtf8(value.Get());
  } else if constexpr (kKind == Error) {
    return Http::ErrorToJson(value.Get());
  } else if constexpr (std::is_signed_v<typename Value::Type>) {
    return Json::Int64{value.Get()};
  } else {
    return Json::UInt64{value.Get()};
  }
}

// The text of what ValueToJson gives.
template <typename Value>
void WriteValue(const Value& value, std::string& text) {
  using enum Por::Kind;
  constexpr Por::Kind kKind = Value::kKind;
  if constexpr (kKind == Nil || kKind == Blob || kKind == Array || kKind == Composite) {
    throw Common::Error(kNoJsonForm, "Conversion not supported");
  } else if constexpr (kKind == Boolean) {
    text += value.Get() ? "true" : "false";
  } else if constexpr (kKind == Guid) {
    StrictJson::AppendQuoted(Common::GuidToString(value.Get()), text);
  } else if constexpr (kKind == String) {
    StrictJson::AppendQuoted(Common::ConvertToUtf8(value.Get()), text);
  } else if constexpr (kKind == Double || kKind == Error) {
    StrictJson::AppendCompact(ValueToJson(value), text);
  } else if constexpr (std::is_signed_v<typename Value::Type>) {
    StrictJson::AppendInteger(std::int64_t{value.Get()}, text);
  } else {
    StrictJson::AppendInteger(std::uint64_t{value.Get()}, text);
  }
}

// Where SetJsonByPath puts a value, made if need be.
Json::Value& SlotAt(std::string_view path, Json::Value& target) {
  Json::Value* place = &target;
  Detail::ForEachKey(path, [&place](std::string_view name) { place = &(*place)[ToKey(name)]; });
  return *place;
}

// What a field is where the source has nothing; a table's fallback is made only then.
void WriteFallback(const Json::Value& fallback, std::string_view path, Json::Value& target) {
  if (!fallback.isNull()) SlotAt(path, target) = fallback;
}
void WriteFallback(const Fallback& fallback, std::string_view path, Json::Value& target) {
  if (fallback.IsNone()) return;
  if (Json::Value value = fallback.ToJson(); !value.isNull()) SlotAt(path, target).swap(value);
}

// The name of a dword by the table, as ConvertEnum gives it.
std::string_view NameOf(const Por::ConstUnit& unit, EnumNameTable names) {
  return FindEnumName(Por::Util::GetValue<Por::DWord>(unit), names).value_or(kUnknownName);
}

// Whether a converter takes the unit itself rather than a handle.
template <typename Convert>
constexpr bool kTakesUnit =
    std::is_invocable_v<const Convert&, const Por::View::Unit&, Json::Value&>;

// Converts the unit that it is given, with no handle: ConvertScalar needs no path.
struct ScalarInto {
  bool operator()(const Por::View::Unit& unit, Json::Value& out) const {
    out = Por::Visit(unit, [](const auto& value) { return ValueToJson(value); });
    return true;
  }
};

}  // namespace

std::optional<std::string_view> FindEnumName(std::uint32_t value, EnumNameTable names) {
  const auto row = std::ranges::find(names, value, &EnumName::value);
  return row != names.end() ? std::optional(row->name) : std::nullopt;
}

std::string LookupEnumName(std::uint32_t value, EnumNameTable names, std::string_view fallback) {
  return std::string(FindEnumName(value, names).value_or(fallback));
}

std::optional<std::string_view> FindValue(std::string_view key, std::span<const TextPair> pairs) {
  const auto row = std::ranges::find(pairs, key, &TextPair::first);
  return row != pairs.end() ? std::optional(row->second) : std::nullopt;
}

std::string_view LookupValue(std::string_view key, std::span<const TextPair> pairs) {
  return FindValue(key, pairs).value_or("");
}

void SetJsonByPath(Json::Value value, std::string_view path, Json::Value& target) {
  SlotAt(path, target).swap(value);
}

std::string ReadUtf8String(const Por::View::Unit& unit,
                           const Por::Construction::UnitFactory& factory) {
  // A string is read as the deserializer would read it; only the other kinds need it, for its
  // errors.
  if (Por::AsValue<Common::String>(unit) != nullptr) return Por::Util::GetText(unit);
  std::string text;
  Por::Serialization::DeserializeFromUnit(unit, text, factory);
  return text;
}

std::string ReadUtf8String(const Por::ConstUnit& unit) {
  return ReadUtf8String(unit.GetUnit(), unit.GetFactory());
}

Json::Value ConvertScalar(const Por::ConstUnit& unit) {
  return Por::Visit(unit.GetUnit(), [](const auto& value) { return ValueToJson(value); });
}

Json::Value ConvertEnum(const Por::ConstUnit& unit, EnumNameTable names) {
  return std::string(NameOf(unit, names));
}

Json::Value ToJson(WriteFunction* write, const Por::ConstUnit& unit) {
  std::string text;
  write(unit, text);
  Json::Value document;
  if (!StrictJson::Parse(text, document)) {
    throw Common::Error(kNoJsonForm, "The text written is no document: " + text);
  }
  return document;
}

void WriteScalar(const Por::View::Unit& unit, std::string& text) {
  Por::Visit(unit, [&text](const auto& value) { WriteValue(value, text); });
}

void WriteArray(const Por::ConstUnit& array, const Conversion& element, std::string& text) {
  const std::uint64_t size = SizeOfArray(array, kRemappingNoArray);
  if (size == 0) {
    text += "null";
    return;
  }
  text += '[';
  for (std::uint64_t i = 0; i < size; ++i) {
    if (i > 0) text += ',';
    element.WriteText(array.GetElement(i).ToConstUnit(), text);
  }
  text += ']';
}

Json::Value Conversion::operator()(const Por::ConstUnit& unit) const {
  if (function != nullptr) return function(unit);
  if (write != nullptr) return ToJson(write, unit);
  return ConvertEnum(unit, names);
}

void Conversion::WriteText(const Por::ConstUnit& unit, std::string& text) const {
  if (write != nullptr) {
    write(unit, text);
  } else if (function == nullptr) {
    StrictJson::AppendQuoted(NameOf(unit, names), text);
  } else if (function == ConvertScalar) {
    WriteScalar(unit.GetUnit(), text);
  } else {
    StrictJson::AppendCompact(function(unit), text);
  }
}

Json::Value ProcessArray(const Por::ConstUnit& array, const Converter& convert) {
  Json::Value result;
  ForEachElement(array, [&](const Por::ConstUnit& element) { result.append(convert(element)); });
  return result;
}

void ForEachElement(const Por::ConstUnit& array,
                    const std::function<void(const Por::ConstUnit&)>& visit) {
  const std::uint64_t size = SizeOfArray(array, kRemappingNoArray);
  for (std::uint64_t i = 0; i < size; ++i) visit(array.GetElement(i).ToConstUnit());
}

Json::Value RemapForEach(const Por::ConstUnit& array, EnumNameTable names) {
  const std::uint64_t size = SizeOfArray(array, kRemappingNoArray);
  Json::Value result;
  for (std::uint64_t i = 0; i < size; ++i)
    result.append(ConvertEnum(ElementByPath(array, i), names));
  return result;
}

Json::Value ConvertStringArray(const Por::ConstUnit& array) {
  const std::uint64_t size =
      SizeOfArray(array, "Error while converting array of string: por element is not an array");
  Json::Value result(Json::arrayValue);
  for (std::uint64_t i = 0; i < size; ++i) {
    const auto text = Por::Util::GetValue<Common::String>(ElementByPath(array, i));
    result.append(Common::ConvertToUtf8(text));
  }
  return result;
}

Json::Value Fallback::ToJson() const {
  switch (kind_) {
    case Kind::Boolean:
      return boolean_;
    case Kind::Number:
      return number_;
    case Kind::Text:
      return text_;
    case Kind::None:
      break;
  }
  return {};
}

void Fallback::AppendText(std::string& text) const {
  switch (kind_) {
    case Kind::Boolean:
      text += boolean_ ? "true" : "false";
      return;
    case Kind::Number:
      StrictJson::AppendInteger(std::int64_t{number_}, text);
      return;
    case Kind::Text:
      StrictJson::AppendQuoted(text_, text);
      return;
    case Kind::None:
      break;
  }
  text += "null";
}

void PorJsonMapper::Map(FieldPath path, const Json::Value& fallback) {
  MapWith(path, fallback, ScalarInto());
}

void PorJsonMapper::MapEnum(FieldPath path, EnumNameTable names, const Json::Value& fallback) {
  const auto convert = [names](const Por::ConstUnit& unit) { return ConvertEnum(unit, names); };
  MapConverted(path, convert, fallback);
}

void PorJsonMapper::MapConverted(FieldPath path, const Converter& convert,
                                 const Json::Value& fallback) {
  MapWith(path, fallback, [&convert](const Por::ConstUnit& unit, Json::Value& out) {
    out = convert(unit);
    return true;
  });
}

void PorJsonMapper::MapIf(FieldPath path, const Filter& filter, const Json::Value& fallback) {
  MapWith(path, fallback, filter);
}

void PorJsonMapper::MapFields(std::span<const Field> fields) {
  for (const Field& field : fields) {
    if (field.filter != nullptr) {
      MapWith(field.path, field.fallback, field.filter);
      continue;
    }
    if (field.convert.function == ConvertScalar) {
      MapWith(field.path, field.fallback, ScalarInto());
      continue;
    }
    MapWith(field.path, field.fallback, [&field](const Por::ConstUnit& unit, Json::Value& out) {
      out = field.convert(unit);
      return true;
    });
  }
}

FieldOrder::FieldOrder(std::initializer_list<std::span<const Field>> tables) {
  for (const std::span<const Field> table : tables) {
    for (const Field& field : table) {
      Entry& entry = entries_.emplace_back(Entry{fields_.size(), {}, {}});
      fields_.push_back(&field);
      Detail::ForEachKey(field.path.json, [&entry](std::string_view name) {
        entry.names.push_back(ToKey(name));
        StrictJson::AppendQuoted(entry.names.back(), entry.quoted.emplace_back());
      });
    }
  }
  // As Json::Value orders the members of each object.
  std::ranges::sort(entries_, std::ranges::lexicographical_compare, &Entry::names);
}

void PorJsonMapper::WriteFields(const FieldOrder& order, std::string& text) {
  // The texts of the fields' values are written first, in the order of the tables, behind what the
  // text holds; the document then follows them and takes their place. So nothing is allocated but
  // the text itself, which the plan list writes all its plans into. Where each value lies is left
  // uninitialized, as each is set before it is read.
  struct Value {
    std::size_t begin;
    std::size_t size;  // kAbsent where the field has no value.
  };
  constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();
  std::array<Value, FieldOrder::kFields> values;
  const std::size_t start = text.size();
  for (std::size_t i = 0; i < order.fields_.size(); ++i) {
    const std::size_t begin = text.size();
    const bool present = WriteValue(*order.fields_[i], text);
    values[i] = {begin, present ? text.size() - begin : kAbsent};
  }
  const std::size_t document = text.size();

  // The nested objects whose "{" is written, and which of the objects have a member.
  std::array<const std::string*, FieldOrder::kDepth> open{};
  std::array<bool, FieldOrder::kDepth + 1> hasMembers{};
  std::size_t depth = 0;
  bool begun = false;
  for (const FieldOrder::Entry& entry : order.entries_) {
    const Value& value = values[entry.index];
    if (value.size == kAbsent) continue;
    const std::vector<std::string>& names = entry.names;
    const std::vector<std::string>& quoted = entry.quoted;
    if (!begun) text += '{';
    begun = true;
    std::size_t common = 0;
    while (common < depth && common + 1 < names.size() && *open[common] == names[common]) {
      ++common;
    }
    for (; depth > common; --depth) text += '}';
    for (; depth + 1 < names.size(); ++depth) {
      if (hasMembers[depth]) text += ',';
      hasMembers[depth] = true;
      text.append(quoted[depth]).append(":{");
      open[depth] = &names[depth];
      hasMembers[depth + 1] = false;
    }
    if (hasMembers[depth]) text += ',';
    hasMembers[depth] = true;
    text.append(quoted.back()).append(1, ':');
    text.append(text, value.begin, value.size);
  }
  if (!begun) {
    text += "null";
  } else {
    for (; depth > 0; --depth) text += '}';
    text += '}';
  }
  text.erase(start, document - start);
}

template <typename Present, typename Absent>
auto PorJsonMapper::WithField(const FieldPath& path, const Present& present, const Absent& absent) {
  if (path.por.Text().empty()) return present(nullptr, [&] { return source_; });
  if (!isResolved_) {
    resolved_ = source_.GetUnitPtr();
    if (resolved_ != nullptr) finder_.emplace(*resolved_);
    isResolved_ = true;
  }
  const Por::View::Unit* unit = finder_ ? finder_->Find(path.por) : nullptr;
  if (unit == nullptr) return absent();
  return present(unit, [&] { return Por::ConstUnit(source_, path.por, *unit); });
}

// As MapWith, with the value's text in place of its document.
bool PorJsonMapper::WriteValue(const Field& field, std::string& text) {
  const auto present = [&](const Por::View::Unit* unit, const auto& handle) {
    if (field.filter != nullptr) {
      Json::Value value;
      if (!field.filter(handle(), value)) return false;
      StrictJson::AppendCompact(value, text);
    } else if (unit != nullptr && field.convert.function == ConvertScalar) {
      WriteScalar(*unit, text);
    } else {
      field.convert.WriteText(handle(), text);
    }
    return true;
  };
  return WithField(field.path, present, [&] {
    if (field.fallback.IsNone()) return false;
    field.fallback.AppendText(text);
    return true;
  });
}

void PorJsonMapper::MapWith(FieldPath path, const auto& fallback, const auto& convert) {
  using Convert = std::decay_t<decltype(convert)>;
  Json::Value value;
  const auto present = [&](const Por::View::Unit* unit, const auto& handle) {
    if constexpr (kTakesUnit<Convert>) {
      return unit != nullptr ? convert(*unit, value) : convert(handle().GetUnit(), value);
    } else {
      return convert(handle(), value);
    }
  };
  const bool written = WithField(path, present, [&] {
    WriteFallback(fallback, path.json, result_);
    return false;
  });
  if (written) SlotAt(path.json, result_).swap(value);
}

Json::Value MapFields(const Por::ConstUnit& unit, std::span<const Field> fields) {
  PorJsonMapper mapper(unit);
  mapper.MapFields(fields);
  return std::move(mapper).GetResult();
}

void WriteFields(const Por::ConstUnit& unit, const FieldOrder& order, std::string& text) {
  PorJsonMapper(unit).WriteFields(order, text);
}

}  // namespace ZqmRestApi
