#include "uri/uri_parser.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "common/error/error.h"
#include "common/text/format_message.h"
#include "common/text/numbers.h"
#include "common/text/strings.h"
#include "uri/errors.h"
#include "uri/messages.h"
#include "uri/utils.h"

namespace Common {
namespace {

constexpr std::string_view kNamePunctuation = "-._~ !$&'()*+,;=|";
constexpr std::string_view kPathExtras = ":@/\\";
constexpr std::string_view kQueryExtras = ":@/\\?";
// All ones stands for "no port" in the service's managers.
constexpr std::uint32_t kLargestPort = std::numeric_limits<std::uint32_t>::max() - 1;

bool IsOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

bool IsNameCharacter(char c) {
  return IsAsciiLetter(c) || IsAsciiDigit(c) || static_cast<unsigned char>(c) >= 0x80 ||
         IsOneOf(c, kNamePunctuation);
}

String Decode(std::string_view text) { return ToString(DecodeSymbols(text)); }

String DecodeInLowerCase(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), ToAsciiLower<char>);
  return Decode(lower);
}

std::string DescribeCharacter(char c) {
  if (c == '\0') return "EOF";
  if (c >= ' ' && c <= '~') return {'\'', c, '\''};
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(c));
  return text;
}

}  // namespace

UriComponents URIParser::Parse() {
  UriComponents uri;
  uri.scheme = DecodeInLowerCase(TakeUpTo(text_.find(':')));
  Take(':');
  if (IsPathSeparator(At(position_)) && IsPathSeparator(At(position_ + 1))) {
    position_ += 2;
    uri.userInfo = Decode(TakeUserInfo());
    uri.host = DecodeInLowerCase(TakeHost());
    if (Take(':')) uri.port = TakePort();
    if (IsPathSeparator(At(position_))) uri.path = Decode(TakeRun(kPathExtras));
  } else {
    uri.path = Decode(TakeRun(kPathExtras));
  }
  if (Take('?')) uri.query = Decode(TakeRun(kQueryExtras));
  if (Take('#')) uri.fragment = Decode(TakeRun(kQueryExtras));

  if (position_ != text_.size()) {
    throw Error(kMalformedUri, UriCharacterKey,
                {{"string", WidenToString(text_.substr(position_, 1))}});
  }
  return uri;
}

bool URIParser::Take(char c) {
  if (At(position_) != c) return false;
  ++position_;
  return true;
}

std::string_view URIParser::TakeUpTo(std::size_t end) {
  const std::string_view piece = text_.substr(position_, end - position_);
  position_ += piece.size();
  return piece;
}

std::size_t URIParser::EndOfRun(std::size_t position, std::string_view extra) const {
  for (;;) {
    const char c = At(position);
    if (IsNameCharacter(c) || IsOneOf(c, extra)) {
      ++position;
    } else if (c == '%' && HexDigitValue(At(position + 1)) >= 0 &&
               HexDigitValue(At(position + 2)) >= 0) {
      position += 3;
    } else {
      return position;
    }
  }
}

std::string_view URIParser::TakeRun(std::string_view extra) {
  const std::size_t end = EndOfRun(position_, extra);
  if (At(end) == '%') ThrowUnexpected(HexDigitValue(At(end + 1)) < 0 ? end + 1 : end + 2);
  return TakeUpTo(end);
}

std::string_view URIParser::TakeUserInfo() {
  const std::size_t end = EndOfRun(position_, ":");
  if (At(end) != '@') return {};
  const std::string_view userInfo = TakeUpTo(end);
  Take('@');
  return userInfo.substr(0, userInfo.find(':'));
}

std::string_view URIParser::TakeHost() {
  if (const std::size_t end = EndOfIpv4Address(); end != position_) return TakeUpTo(end);
  if (At(position_) == '[') {
    const std::size_t end = EndOfRun(position_ + 1, ":");
    if (At(end) != ']') ThrowUnexpected(end);
    return TakeUpTo(end + 1);
  }
  const std::size_t end = EndOfRun(position_, "");
  if (At(end) == '%') ThrowUnexpected(position_);
  return TakeUpTo(end);
}

// The current position when no address begins here.
std::size_t URIParser::EndOfIpv4Address() const {
  std::size_t end = position_;
  for (int octet = 0; octet < 4; ++octet) {
    if (octet > 0 && At(end++) != '.') return position_;
    std::size_t digits = 0;
    while (digits < 3 && IsAsciiDigit(At(end + digits))) ++digits;
    if (digits == 0 || ParseDecimal(text_.substr(end, digits)) > 255) return position_;
    end += digits;
  }
  return end;
}

// No digits read as 0.
std::uint32_t URIParser::TakePort() {
  const std::string_view digits = TakeUpTo(text_.find_first_not_of("0123456789", position_));
  std::uint32_t port = 0;
  const std::errc result = std::from_chars(digits.data(), digits.data() + digits.size(), port).ec;
  if (result == std::errc::result_out_of_range || port > kLargestPort) {
    throw Error(kMalformedUri, UriPortKey, {{"string", WidenToString(digits)}});
  }
  return port;
}

void URIParser::ThrowUnexpected(std::size_t position) const {
  throw Error(kMalformedUri, UriSyntaxKey,
              {{"string", FormatMessage(u"line 1:{0}: unexpected char: {1}", position + 1,
                                        DescribeCharacter(At(position)))}});
}

}  // namespace Common
