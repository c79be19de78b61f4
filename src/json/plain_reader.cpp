#include "json/plain_reader.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <json/value.h>

#include "common/text/utf8.h"

namespace StrictJson {
namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
constexpr char32_t kSurrogatesEnd = 0xE000;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr std::uint64_t kLeastInt64Magnitude = std::uint64_t{1} << 63;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The one that the C++ streams read numbers in, whatever the process's locale is.
locale_t ClassicLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

// Every function returns false at the first thing that is not JSON, wherever it stands.
class PlainReader {
 public:
  explicit PlainReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool ReadDocument(Json::Value& out) {
    SkipSpace();
    if (!Peek('{') || !ReadValue(out, 0)) return false;
    SkipSpace();
    return at_ == end_;
  }

 private:
  bool Peek(char c) const { return at_ != end_ && *at_ == c; }

  bool Take(char c) {
    if (!Peek(c)) return false;
    ++at_;
    return true;
  }

  void SkipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) ++at_;
  }

  bool ReadValue(Json::Value& out, int depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        return depth < kMaxPlainDepth && ReadObject(out, depth + 1);
      case '[':
        return depth < kMaxPlainDepth && ReadArray(out, depth + 1);
      case '"': {
        std::string_view text;
        if (!ReadString(text)) return false;
        out = Json::Value(text.data(), text.data() + text.size());
        return true;
      }
      case 't':
        return ReadWord("true", true, out);
      case 'f':
        return ReadWord("false", false, out);
      case 'n':
        return ReadWord("null", Json::Value(), out);
      default:
        return ReadNumber(out);
    }
  }

  bool ReadObject(Json::Value& out, int depth) {
    ++at_;
    out = Json::Value(Json::objectValue);
    SkipSpace();
    if (Take('}')) return true;
    do {
      SkipSpace();
      std::string_view name;
      if (!Peek('"') || !ReadString(name)) return false;
      SkipSpace();
      if (!Take(':')) return false;
      SkipSpace();
      // A member named before is found rather than made.
      const Json::ArrayIndex count = out.size();
      Json::Value& member = *out.demand(name.data(), name.data() + name.size());
      if (out.size() == count || !ReadValue(member, depth)) return false;
      SkipSpace();
    } while (Take(','));
    return Take('}');
  }

  bool ReadArray(Json::Value& out, int depth) {
    ++at_;
    out = Json::Value(Json::arrayValue);
    SkipSpace();
    if (Take(']')) return true;
    do {
      SkipSpace();
      if (!ReadValue(out.append(Json::Value()), depth)) return false;
      SkipSpace();
    } while (Take(','));
    return Take(']');
  }

  // `text` gets the string's characters: a view of the input unless the string has an escape, and
  // otherwise of a buffer that the next string reuses.
  bool ReadString(std::string_view& text) {
    const char* run = ++at_;
    bool escaped = false;
    while (at_ != end_ && *at_ != '"') {
      if (static_cast<unsigned char>(*at_) < kFirstPrintable) return false;
      if (*at_ != '\\') {
        ++at_;
        continue;
      }
      if (!Common::IsValidUtf8({run, static_cast<std::size_t>(at_ - run)})) return false;
      if (!escaped) buffer_.clear();
      escaped = true;
      buffer_.append(run, at_);
      if (!ReadEscape()) return false;
      run = at_;
    }
    if (at_ == end_) return false;
    const std::string_view last(run, static_cast<std::size_t>(at_ - run));
    ++at_;
    // A run holds no NUL, which would end the check, and a backslash splits no character.
    if (!Common::IsValidUtf8(last)) return false;
    if (!escaped) {
      text = last;
      return true;
    }
    buffer_.append(last);
    text = buffer_;
    return true;
  }

  // From the backslash to the end of the escape. A high surrogate must be the first of a pair.
  bool ReadEscape() {
    if (++at_ == end_) return false;
    const char kind = *at_++;
    if (kind == 'u') {
      char32_t point = 0;
      if (!ReadHex(point) || (point >= kLowSurrogates && point < kSurrogatesEnd)) return false;
      if (point >= kHighSurrogates && point < kLowSurrogates) {
        char32_t low = 0;
        if (!Take('\\') || !Take('u') || !ReadHex(low) || low < kLowSurrogates ||
            low >= kSurrogatesEnd) {
          return false;
        }
        point = kFirstSupplementary + ((point - kHighSurrogates) << 10 | (low - kLowSurrogates));
      }
      Common::AppendUtf8(buffer_, point);
      return true;
    }
    constexpr std::string_view kEscapes = "\"\\/bfnrt";
    constexpr std::string_view kMeanings = "\"\\/\b\f\n\r\t";
    const std::size_t found = kEscapes.find(kind);
    if (found == std::string_view::npos) return false;
    buffer_ += kMeanings[found];
    return true;
  }

  bool ReadHex(char32_t& point) {
    constexpr std::ptrdiff_t kLength = 4;
    if (end_ - at_ < kLength) return false;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(at_, at_ + kLength, value, 16);
    if (error != std::errc() || end != at_ + kLength) return false;
    at_ = end;
    point = value;
    return true;
  }

  bool ReadWord(std::string_view word, Json::Value value, Json::Value& out) {
    if (std::string_view(at_, end_ - at_).substr(0, word.size()) != word) return false;
    at_ += word.size();
    out = std::move(value);
    return true;
  }

  // One digit, or more without a leading zero when `integral`.
  bool ReadDigits(bool integral) {
    const char* const begin = at_;
    while (at_ != end_ && IsDigit(*at_)) ++at_;
    return at_ != begin && !(integral && *begin == '0' && at_ - begin > 1);
  }

  bool ReadNumber(Json::Value& out) {
    const char* const begin = at_;
    const bool negative = Take('-');
    const char* const digits = at_;
    if (!ReadDigits(/*integral=*/true)) return false;
    const char* const integralEnd = at_;
    if (Take('.') && !ReadDigits(false)) return false;
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!ReadDigits(false)) return false;
    }
    if (at_ == integralEnd && ReadInteger(digits, negative, out)) return true;
    return ReadReal(begin, out);
  }

  // False when the integer is too large for 64 bits, and so a double.
  bool ReadInteger(const char* digits, bool negative, Json::Value& out) const {
    std::uint64_t magnitude = 0;
    if (std::from_chars(digits, at_, magnitude).ec != std::errc()) return false;
    if (!negative) {
      out = magnitude < kLeastInt64Magnitude ? Json::Value(static_cast<Json::Int64>(magnitude))
                                             : Json::Value(static_cast<Json::UInt64>(magnitude));
      return true;
    }
    if (magnitude > kLeastInt64Magnitude) return false;
    out =
        Json::Value(magnitude == 0 ? Json::Int64{0} : -static_cast<Json::Int64>(magnitude - 1) - 1);
    return true;
  }

  // As the C++ streams read it, which round to the nearest double and refuse what exceeds one.
  bool ReadReal(const char* begin, Json::Value& out) const {
    const std::string text(begin, at_);
    const double value = strtod_l(text.c_str(), nullptr, ClassicLocale());
    if (std::isinf(value)) return false;
    out = Json::Value(value);
    return true;
  }

  const char* at_;
  const char* const end_;
  std::string buffer_;
};

}  // namespace

bool ReadPlainObject(std::string_view text, Json::Value& out) {
  Json::Value value;
  if (!PlainReader(text).ReadDocument(value)) return false;
  out.swap(value);
  return true;
}

}  // namespace StrictJson
