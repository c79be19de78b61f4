#include "rest/convert/por_converter.h"

#include <algorithm>

#include "common/text/strings.h"
#include "http/error_response.h"
#include "por/handle/value_getter.h"
#include "por/model/visit.h"
#include "por/serialize/to_unit.h"
#include "rest/errors.h"

namespace ZqmRestApi {
namespace {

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

}  // namespace

std::string LookupEnumName(std::uint32_t value, EnumNameTable names, std::string_view fallback) {
  const auto row = std::ranges::find(names, value, &EnumName::value);
  return std::string(row != names.end() ? row->name : fallback);
}

void SetJsonByPath(Json::Value value, std::string_view path, Json::Value& target) {
  if (!path.starts_with('.')) {
    target[ToKey(path)] = std::move(value);
    return;
  }
  Json::Value* place = &target;
  for (const std::string_view name : Common::Split(path.substr(1), '.')) {
    place = &(*place)[ToKey(name)];
  }
  *place = std::move(value);
}

std::string ReadUtf8String(const Por::ConstUnit& unit) {
  std::string text;
  Por::Serialization::DeserializeFromUnit(unit.GetUnit(), text, unit.GetFactory());
  return text;
}

std::string ReadTextIfPresent(const Por::ConstUnit& unit) {
  return Common::ConvertToUtf8(Por::Util::GetValueIfPresent<Common::String>(unit));
}

Json::Value ConvertScalar(const Por::ConstUnit& unit) {
  return Por::Visit(unit.GetUnit(), [](const auto& value) { return ValueToJson(value); });
}

Json::Value ConvertEnum(const Por::ConstUnit& unit, EnumNameTable names) {
  return LookupEnumName(Por::Util::GetValue<Por::DWord>(unit), names);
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

void PorJsonMapper::Map(FieldPath path, const Json::Value& fallback) {
  MapConverted(path, ConvertScalar, fallback);
}

void PorJsonMapper::MapEnum(FieldPath path, EnumNameTable names, const Json::Value& fallback) {
  const auto convert = [names](const Por::ConstUnit& unit) { return ConvertEnum(unit, names); };
  MapConverted(path, convert, fallback);
}

void PorJsonMapper::MapConverted(FieldPath path, const Converter& convert,
                                 const Json::Value& fallback) {
  const auto always = [&convert](const Por::ConstUnit& unit, Json::Value& out) {
    out = convert(unit);
    return true;
  };
  MapIf(path, always, fallback);
}

void PorJsonMapper::MapIf(FieldPath path, const Filter& filter, const Json::Value& fallback) {
  const Por::ConstUnit unit = path.por.empty() ? source_ : source_.Get(path.por);
  if (!path.por.empty() && !unit.Exists()) {
    if (!fallback.isNull()) SetJsonByPath(fallback, path.json, result_);
  } else if (Json::Value value; filter(unit, value)) {
    SetJsonByPath(std::move(value), path.json, result_);
  }
}

Json::Value MapFields(const Por::ConstUnit& unit, std::span<const Field> fields) {
  PorJsonMapper mapper(unit);
  for (const Field& field : fields) mapper.MapConverted(field.path, field.convert);
  return std::move(mapper).GetResult();
}

}  // namespace ZqmRestApi
