#include "json/plain_reader.h"

#include <charconv>
#include <cstdint>

#include <json/value.h>

namespace StrictJson {
namespace {

// Each of them fits in Json::Int64, which is the type that the general reader gives it.
constexpr std::ptrdiff_t kMaxDigits = 18;
constexpr unsigned char kFirstPrintable = 0x20;

// Every function returns false at the first thing that is not plain JSON, wherever it stands.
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
        return ReadInteger(out);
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

  // `text` gets what lies between the quotes.
  bool ReadString(std::string_view& text) {
    const char* const begin = ++at_;
    for (; at_ != end_ && *at_ != '"'; ++at_) {
      if (*at_ == '\\' || static_cast<unsigned char>(*at_) < kFirstPrintable) return false;
    }
    if (at_ == end_) return false;
    text = {begin, static_cast<std::size_t>(at_ - begin)};
    ++at_;
    return true;
  }

  bool ReadWord(std::string_view word, Json::Value value, Json::Value& out) {
    if (std::string_view(at_, end_ - at_).substr(0, word.size()) != word) return false;
    at_ += word.size();
    out = std::move(value);
    return true;
  }

  bool ReadInteger(Json::Value& out) {
    const char* const begin = at_;
    Take('-');
    const char* const digits = at_;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
    const std::ptrdiff_t count = at_ - digits;
    if (count == 0 || count > kMaxDigits || (*digits == '0' && (count > 1 || digits != begin))) {
      return false;
    }
    std::int64_t number = 0;
    std::from_chars(begin, at_, number);
    out = Json::Value(static_cast<Json::Int64>(number));
    return true;
  }

  const char* at_;
  const char* const end_;
};

}  // namespace

bool ReadPlainObject(std::string_view text, Json::Value& out) {
  Json::Value value;
  if (!PlainReader(text).ReadDocument(value)) return false;
  out.swap(value);
  return true;
}

}  // namespace StrictJson
