#include "por/typed_json/error_from_json.h"

#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/text/utf8.h"
#include "json/strict.h"

namespace Por::Util {
namespace {

using namespace StrictJson;

template <typename T>
using FieldMap = std::map<std::string, T, std::less<>>;

struct ErrorContent {
  Common::ErrorCode code;
  std::uint64_t tag = 0;
  std::string file;
  std::string function;
  std::uint32_t line = 0;
  Common::String text;
  std::string fieldNames;
  FieldMap<std::uint64_t> numbers;
  FieldMap<std::string> narrowTexts;
  FieldMap<Common::String> wideTexts;
};

// Unlike the common records, this one owns its location and may name a field that has no value.
class JsonErrorRecord final : public Common::ErrorRecord {
 public:
  explicit JsonErrorRecord(ErrorContent content)
      : ErrorRecord(content.code, {}), content_(std::move(content)) {
    SetLineTag({content_.tag, content_.file.c_str(), content_.function.c_str(), content_.line});
  }

  void Destroy() noexcept override { delete this; }
  ErrorRecord* Clone() const noexcept override {
    try {
      return new JsonErrorRecord(content_);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  Common::String GetText() const override { return content_.text; }
  std::int64_t GetNumber(std::string_view name) const override {
    const auto field = content_.numbers.find(name);
    return field != content_.numbers.end() ? static_cast<std::int64_t>(field->second) : 0;
  }
  const char* GetString(std::string_view name) const override {
    return FindText(content_.narrowTexts, name);
  }
  const char16_t* GetWideString(std::string_view name) const override {
    return FindText(content_.wideTexts, name);
  }
  const char* GetFieldNames() const override { return content_.fieldNames.c_str(); }

 private:
  template <typename Char>
  static const Char* FindText(const FieldMap<std::basic_string<Char>>& texts,
                              std::string_view name) {
    const auto field = texts.find(name);
    return field != texts.end() ? field->second.c_str() : nullptr;
  }

  const ErrorContent content_;
};

void ReadLocation(const Json::Value& source, ErrorContent& content) {
  if (source.empty()) return;
  const Json::Value& tag = Member(source, "tag");
  content.tag = tag.isString() ? std::stoull(AsString(tag), nullptr, 16) : AsUInt64(tag);
  content.file = AsString(Member(source, "file"));
  content.function = AsString(Member(source, "func"));
  content.line = AsUInt(Member(source, "line"));
}

void ReadTextField(const std::string& name, std::string text, const Json::Value& types,
                   ErrorContent& content) {
  if (text.empty()) return;
  bool wide = false;
  if (HasMember(types, name)) {
    wide = AsString(Member(types, name)) == "W";
  } else {
    wide = text.front() == 'W';
    if (!wide && text.front() != 'A') return;
    text.erase(0, 1);
  }
  if (wide) {
    content.wideTexts[name] = Common::ConvertFromUtf8(text);
  } else {
    content.narrowTexts[name] = std::move(text);
  }
}

void ReadFields(const Json::Value& fields, const Json::Value& types, ErrorContent& content) {
  if (!IsObject(types)) throw std::runtime_error("The field types of an error must be an object");
  const char* separator = "";
  for (const std::string& name : MemberNames(fields)) {
    content.fieldNames.append(std::exchange(separator, ",")).append(name);
    const Json::Value& value = Member(fields, name);
    if (IsNumeric(value)) {
      content.numbers[name] = AsUInt64(value);
    } else {
      ReadTextField(name, AsString(value), types, content);
    }
  }
}

// One link of the chain.
Common::Error ErrorFromJsonImpl(const Json::Value& document, Common::ErrorCode code) {
  ErrorContent content{.code = code};
  ReadLocation(Member(document, "src"), content);
  content.text = Common::ConvertFromUtf8(AsString(Member(document, "text")));
  ReadFields(Member(document, "fields"), Member(document, "types"), content);
  return Common::Error::Adopt(new JsonErrorRecord(std::move(content)));
}

}  // namespace

Common::Error ErrorFromJson(const Json::Value& document) {
  if (document.empty()) return {};
  const Common::ErrorCode code(AsUInt(Member(document, "code")));
  const Common::Error cause = ErrorFromJson(Member(document, "suberror"));
  return ErrorFromJsonImpl(document, code).WithReason(cause);
}

}  // namespace Por::Util
