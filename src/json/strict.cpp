/*
 * Reads, queries, parses and writes Json::Value by one fixed set of rules. The readers check the
 * value's type first and throw std::runtime_error for one that they do not convert; the integer
 * readers share one template, and the member functions share one check that lets null pass as an
 * object without members. Parsing runs jsoncpp's reader and turns its exceptions into a false
 * result. Compact writing walks the value recursively and appends to the caller's string, with the
 * same quoting and integer helpers that AppendQuoted and AppendInteger use, so that text put
 * together by hand agrees with text written from a value.
 */
#include "json/strict.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include <json/reader.h>
#include <json/writer.h>

namespace StrictJson {
namespace {

[[noreturn]] void ThrowNotConvertible(const char* target) {
  throw std::runtime_error(std::string("Type is not convertible to ") + target);
}

// Casting a double that is out of the integer's range is undefined, so this must hold before the
// cast. The bounds apply before truncation: 2147483647.5 is refused for std::int32_t, and -0.5 for
// an unsigned type. For std::int64_t the maximum becomes 2^63 as a double, so only the strict
// comparison with ldexp(1.0, 63) refuses 2^63 itself. NaN fails the comparisons and is refused.
template <typename Integer>
bool Holds(double real) {
  using Limits = std::numeric_limits<Integer>;
  // The 64-bit maxima round up to a power of two, which is out of range.
  return real >= static_cast<double>(Limits::min()) && real <= static_cast<double>(Limits::max()) &&
         real < std::ldexp(1.0, Limits::digits);
}

// A number that does not fit leaves the switch by its break and reaches the range error at the
// end, while a string, an array or an object gets the type error. `target` serves only the
// message.
template <typename Integer>
Integer AsInteger(const Json::Value& value, const char* target) {
  switch (value.type()) {
    case Json::nullValue:
    case Json::booleanValue:
      return value.asBool() ? 1 : 0;
    case Json::intValue:
      // std::in_range compares by value across signedness: -1 is out of range for std::uint32_t,
      // where a bare cast would give 4294967295.
      if (std::in_range<Integer>(value.asInt64())) return static_cast<Integer>(value.asInt64());
      break;
    case Json::uintValue:
      if (std::in_range<Integer>(value.asUInt64())) return static_cast<Integer>(value.asUInt64());
      break;
    case Json::realValue:
      if (Holds<Integer>(value.asDouble())) return static_cast<Integer>(value.asDouble());
      break;
    default:
      ThrowNotConvertible(target);
  }
  throw std::runtime_error(std::string("Number is out of the range of ") + target);
}

const Json::Value& RequireObject(const Json::Value& value) {
  if (!IsObject(value)) ThrowNotConvertible("object");
  return value;
}

// Gives nullptr for a missing member and for a null `object`. The pointer leads into `object` and
// must not outlive it.
const Json::Value* Find(const Json::Value& object, std::string_view name) {
  return RequireObject(object).find(name.data(), name.data() + name.size());
}

bool IsPlain(const char* begin, const char* end) {
  return std::all_of(
      begin, end, [](unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
}

// As the library's writer quotes a text: printable ASCII as it stands, the rest by the library. Its
// own function for that stops at a NUL, which only the writer's longer road passes. The text must
// be followed by a NUL.
void QuoteInto(const char* begin, const char* end, std::string& text) {
  if (IsPlain(begin, end)) {
    text.append(1, '"').append(begin, end).append(1, '"');
    return;
  }
  if (std::memchr(begin, '\0', end - begin) == nullptr) {
    text += Json::valueToQuotedString(begin);
    return;
  }
  Json::FastWriter writer;
  // FastWriter ends its text with a line feed unless told otherwise, which would land in the
  // middle of the document.
  writer.omitEndingLineFeed();
  text += writer.write(Json::Value(begin, end));
}

// As the library writes an integer.
void WriteInteger(std::integral auto number, std::string& text) {
  // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so std::to_chars has
  // room enough and `error` needs no check.
  std::array<char, 24> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  text.append(digits.data(), end);
}

}  // namespace

// Strings are tested first because jsoncpp's empty() is false for any string, even "". Only the
// length counts, so "false" and "0" are true.
bool AsBool(const Json::Value& value) {
  if (value.isString()) return !value.asString().empty();
  return IsNumeric(value) ? value.asDouble() != 0.0 : !value.empty();
}

std::int32_t AsInt(const Json::Value& value) { return AsInteger<std::int32_t>(value, "int"); }

std::uint32_t AsUInt(const Json::Value& value) { return AsInteger<std::uint32_t>(value, "uint"); }

std::int64_t AsInt64(const Json::Value& value) { return AsInteger<std::int64_t>(value, "Int64"); }

std::uint64_t AsUInt64(const Json::Value& value) {
  return AsInteger<std::uint64_t>(value, "UInt64");
}

// An integer beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
double AsDouble(const Json::Value& value) {
  if (!value.isNull() && !IsNumeric(value)) ThrowNotConvertible("double");
  return value.asDouble();
}

std::string AsString(const Json::Value& value) {
  if (!value.isNull() && !value.isString() && !value.isBool()) ThrowNotConvertible("string");
  return value.asString();
}

// A reader of the pointer stops at the first NUL in the text, while AsString keeps what follows
// it.
const char* AsCString(const Json::Value& value) {
  if (!value.isString()) ThrowNotConvertible("string");
  const char* text = value.asCString();
  return text != nullptr ? text : "";
}

bool IsNumeric(const Json::Value& value) { return value.isNumeric() || value.isBool(); }

bool IsArray(const Json::Value& value) { return value.isArray() || value.isNull(); }

bool IsObject(const Json::Value& value) { return value.isObject() || value.isNull(); }

// The reference is into `object` or to jsoncpp's shared null. A member whose value is null looks
// the same as a missing one; HasMember tells them apart.
const Json::Value& Member(const Json::Value& object, std::string_view name) {
  const Json::Value* member = Find(object, name);
  return member != nullptr ? *member : Json::Value::nullSingleton();
}

bool HasMember(const Json::Value& object, std::string_view name) {
  return Find(object, name) != nullptr;
}

std::vector<std::string> MemberNames(const Json::Value& object) {
  return RequireObject(object).getMemberNames();
}

bool Parse(std::string_view text, Json::Value& out, std::string* errors) {
  // Json::Reader, unlike CharReader, types integers from 2^31 up as unsigned; typed JSON relies on
  // it.
  Json::Reader reader;
  std::string messages;
  // The reader returns false for a syntax error but throws when the nesting passes its limit, so
  // both ways must end in the same result.
  try {
    if (reader.parse(text.data(), text.data() + text.size(), out, /*collectComments=*/false)) {
      return true;
    }
    messages = reader.getFormattedErrorMessages();
  } catch (const Json::Exception& tooDeep) {
    messages = tooDeep.what();
  }
  if (errors != nullptr) *errors = std::move(messages);
  return false;
}

std::string WriteCompact(const Json::Value& value) {
  std::string text;
  AppendCompact(value, text);
  text += '\n';
  return text;
}

// Members come in the byte order of their names, not in the order of insertion:
// {"b":[1,null],"a":true} is written as {"a":true,"b":[1,null]}. The recursion goes as deep as the
// value nests.
void AppendCompact(const Json::Value& value, std::string& text) {
  switch (value.type()) {
    case Json::nullValue:
      text += "null";
      return;
    case Json::intValue:
      WriteInteger(value.asLargestInt(), text);
      return;
    case Json::uintValue:
      WriteInteger(value.asLargestUInt(), text);
      return;
    case Json::realValue:
      text += Json::valueToString(value.asDouble());
      return;
    case Json::booleanValue:
      text += value.asBool() ? "true" : "false";
      return;
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      if (value.getString(&begin, &end)) QuoteInto(begin, end, text);
      return;
    }
    case Json::arrayValue: {
      // By index: a gap in the indices is written as null.
      text += '[';
      const Json::ArrayIndex size = value.size();
      for (Json::ArrayIndex index = 0; index < size; ++index) {
        if (index > 0) text += ',';
        AppendCompact(value[index], text);
      }
      text += ']';
      return;
    }
    case Json::objectValue: {
      text += '{';
      const auto first = value.begin();
      const auto last = value.end();
      for (auto member = first; member != last; ++member) {
        if (member != first) text += ',';
        const char* end = nullptr;
        // The name is taken with its end, so that one with a NUL inside is written whole.
        const char* begin = member.memberName(&end);
        QuoteInto(begin, end, text);
        text += ':';
        AppendCompact(*member, text);
      }
      text += '}';
      return;
    }
  }
}

void AppendQuoted(std::string_view value, std::string& text) {
  const char* begin = value.data();
  const char* end = begin + value.size();
  // QuoteInto makes this test too, but it needs a NUL after the text. Testing here first spares
  // plain text the copy.
  if (IsPlain(begin, end)) {
    text.append(1, '"').append(value).append(1, '"');
    return;
  }
  const std::string copy(value);  // A view need not be followed by a NUL.
  QuoteInto(copy.data(), copy.data() + copy.size(), text);
}

// Two overloads keep the sign: through a signed one alone, numbers from 2^63 up would come out
// negative. A plain int fits both equally well, so a caller must give it one of the two types.
void AppendInteger(std::int64_t value, std::string& text) { WriteInteger(value, text); }

void AppendInteger(std::uint64_t value, std::string& text) { WriteInteger(value, text); }

std::string WriteStyled(const Json::Value& value) { return Json::StyledWriter().write(value); }

}  // namespace StrictJson
