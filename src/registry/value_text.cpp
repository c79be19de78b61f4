#include "registry/value_text.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "common/text/base64.h"
#include "common/text/numbers.h"
#include "common/text/strings.h"
#include "registry/errors.h"
#include "registry/messages.h"

namespace Common::Registry {
namespace {

using Bytes = RegValue::TBinaryValue;

constexpr std::size_t kTypeDigits = 8;

String EncodeBase64(const Bytes& bytes) {
  return WidenToString(EncodeBase64WithTable(bytes, kBase64Standard, true));
}

bool DecodeBase64(StringView text, Bytes& bytes) {
  if (std::ranges::any_of(text, [](char16_t unit) { return unit > 0x7F; })) return false;
  auto decoded = DecodeBase64WithTable(NarrowToBytes(text), kBase64Standard, true);
  if (decoded) bytes = std::move(*decoded);
  return decoded.has_value();
}

String Format(const String& text) { return text; }

String Format(const RegValue::TMultiString& lines) {
  String text;
  for (const String& line : lines) text.append(line).append(u"\n");
  if (!text.empty()) text.pop_back();
  return text;
}

String Format(std::uint64_t number) { return WidenToString(FormatDecimalU64(number)); }

String Format(const Bytes& bytes) { return EncodeBase64(bytes); }

String Format(const RegValue::TypedBinary& typed) {
  char16_t type[kNumberBufferSize];
  FormatHex32(type, typed.Type, kTerminate);
  return type + (u';' + EncodeBase64(typed.Data));
}

bool Parse(StringView text, String& out) {
  out = text;
  return true;
}

bool Parse(StringView text, RegValue::TMultiString& lines) {
  if (text.ends_with(u'\n')) text.remove_suffix(1);
  for (const StringView line : Split(text, u'\n')) lines.emplace_back(line);
  return true;
}

// A minus sign wraps around, as it does for the other readers of these files.
template <std::unsigned_integral Number>
bool Parse(StringView text, Number& number) {
  const std::string bytes = NarrowToBytes(text);
  const char* const end = bytes.c_str() + bytes.size();
  const char* digits = std::find_if_not(bytes.c_str(), end, IsAsciiSpace);
  const bool negative = *digits == '-';
  if (negative || *digits == '+') ++digits;
  const auto [stop, error] = std::from_chars(digits, end, number);
  if (negative) number = Number{0} - number;
  return error == std::errc() && stop == end;
}

bool Parse(StringView text, Bytes& bytes) { return DecodeBase64(text, bytes); }

bool Parse(StringView text, RegValue::TypedBinary& typed) {
  std::uint64_t type = 0;
  if (text.find(u';') != kTypeDigits || !StringToUInt64(type, text.substr(0, kTypeDigits), 16)) {
    return false;
  }
  typed.Type = static_cast<std::uint32_t>(type);
  return DecodeBase64(text.substr(kTypeDigits + 1), typed.Data);
}

template <typename Type>
bool ParseAs(StringView text, RegValue::Data& data) {
  Type parsed{};
  if (!Parse(text, parsed)) return false;
  data = std::move(parsed);
  return true;
}

struct ValueType {
  StringView tag;
  bool (*parse)(StringView text, RegValue::Data& data);
};

// In the order of the variant's alternatives.
constexpr ValueType kTypes[] = {
    {u"TString", ParseAs<RegValue::TString>},
    {u"TMultiString", ParseAs<RegValue::TMultiString>},
    {u"Tdword", ParseAs<RegValue::Tdword>},
    {u"Tqword", ParseAs<RegValue::Tqword>},
    {u"TBinaryValue", ParseAs<RegValue::TBinaryValue>},
    {u"TTypedBinaryValue", ParseAs<RegValue::TTypedBinaryValue>},
};
static_assert(std::size(kTypes) == std::variant_size_v<RegValue::Data>);

StringView Unquote(StringView text) {
  const std::size_t first = text.find(u'"');
  const std::size_t last = text.rfind(u'"');
  return first == last ? text : text.substr(first + 1, last - first - 1);
}

}  // namespace

StringView GetTypeTag(const RegValue::Data& data) { return kTypes[data.index()].tag; }

String Serialize(const RegValue::Data& data) {
  return u'"' + std::visit([](const auto& held) { return Format(held); }, data) + u'"';
}

Error Deserialize(StringView typeTag, StringView text, RegValue::Data& data) {
  const auto* const type = std::ranges::find(kTypes, typeTag, &ValueType::tag);
  if (type == std::end(kTypes)) return {kUnknownValueType, UnknownValueTypeKey};
  return type->parse(Unquote(text), data) ? Error() : Error(kBadValue, MalformedValueKey);
}

}  // namespace Common::Registry
