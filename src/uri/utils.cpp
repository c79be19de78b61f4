#include "uri/utils.h"

#include <algorithm>
#include <utility>

#include "common/error/error.h"
#include "common/text/hex.h"
#include "common/text/strings.h"
#include "common/text/unicode.h"
#include "common/text/utf8.h"
#include "uri/errors.h"
#include "uri/messages.h"

namespace Common {
namespace {

constexpr std::string_view kAlwaysAllowed = "!$'()*,-._|~";

constexpr std::pair<char, AllowedSymbols> kOptionalSymbols[] = {
    {'/', AllowSlashes},   {'\\', AllowSlashes},  {'?', AllowQuestion}, {':', AllowColon},
    {'&', AllowAmpersand}, {'=', AllowEquals},    {'+', AllowPlus},     {'@', AllowAt},
    {'%', AllowPercent},   {';', AllowSemicolon},
};

bool IsAllowed(char c, std::uint32_t allowed) {
  return IsAsciiLetter(c) || IsAsciiDigit(c) || kAlwaysAllowed.find(c) != std::string_view::npos ||
         std::ranges::any_of(kOptionalSymbols, [&](const auto& symbol) {
           return symbol.first == c && (allowed & symbol.second) != 0;
         });
}

// Returns what lies before `stop`, and leaves in `rest` what lies after it.
StringView ReadUntil(StringView& rest, char16_t stop) {
  const StringView piece = rest.substr(0, rest.find(stop));
  rest.remove_prefix(std::min(piece.size() + 1, rest.size()));
  return piece;
}

String ReadQueryKey(StringView& rest, QueryKeys keys) {
  String key(ReadUntil(rest, u'='));
  if (keys == QueryKeys::LowerCase) ToLower(key);
  return key;
}

String ReadQueryValue(StringView& rest) { return DecodeEscapedString(ReadUntil(rest, u'&')); }

}  // namespace

String ToString(std::string_view utf8) {
  String text;
  if (!ConvertUtf8ToUtf16(text, utf8)) throw Error(kUriNotUtf8, UriNotUtf8Key, {{"string", utf8}});
  return text;
}

int StringToHexDigit(char symbol) {
  const int value = HexDigitValue(symbol);
  if (value < 0) {
    throw Error(kNotHexDigit, NotHexDigitKey, {{"symbol", WidenToString({&symbol, 1})}});
  }
  return value;
}

String EncodeSymbols(StringView text, std::uint32_t allowed) {
  String encoded;
  for (const char c : ConvertToUtf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsAllowed(c, allowed)) {
      encoded += byte;
    } else {
      encoded += u'%';
      AppendHexByte(encoded, byte);
    }
  }
  return encoded;
}

std::string DecodeSymbols(std::string_view text) try {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && text.size() - i > 2) {
      const int high = StringToHexDigit(text[++i]);
      decoded += static_cast<char>(high << 4 | StringToHexDigit(text[++i]));
    } else {
      decoded += text[i];
    }
  }
  return decoded;
} catch (const Error& cause) {
  throw Error(kBadEscape, BadEscapeKey, {{"string", text}}).WithReason(cause);
}

String DecodeEscapedString(StringView text) { return ToString(DecodeSymbols(ConvertToUtf8(text))); }

String MakeQueryString(const QueryMap& query) {
  String text;
  for (const auto& [key, value] : query) {
    if (!text.empty()) text += u'&';
    text.append(key).append(u"=").append(EncodeSymbols(value, AllowNone));
  }
  return text;
}

void ParseQueryString(StringView text, QueryMap& query, QueryKeys keys) {
  query.clear();
  for (StringView rest = text.substr(0, text.find(u'\0')); !rest.empty();) {
    String key = ReadQueryKey(rest, keys);
    String value = ReadQueryValue(rest);
    if (!key.empty()) query.try_emplace(std::move(key), std::move(value));
  }
}

QueryMap ParseQueryString(StringView text) {
  QueryMap query;
  ParseQueryString(text, query);
  return query;
}

String GetQueryValue(const QueryMap& query, StringView key) {
  const auto found = query.find(key);
  return found != query.end() ? found->second : String();
}

}  // namespace Common
