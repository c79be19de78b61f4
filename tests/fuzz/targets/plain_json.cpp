// Input: a JSON text. What the plain reader reads, jsoncpp's strict mode reads to the same value,
// typed alike, and what it refuses it leaves untouched. Each object that jsoncpp reads is written
// again, which makes JSON of it when its texts are Unicode; the plain reader must read that too.

#include <algorithm>

#include <json/value.h>

#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "json/plain_reader.h"
#include "json/strict.h"
#include "tests/fuzz/harness.h"
#include "tests/support/json_identical.h"

namespace {

// UTF-8 without surrogates, which the writer would escape one by one; a NUL included.
bool IsUnicode(std::string_view text) {
  for (std::size_t at = 0; (at = text.find('\xED', at)) != std::string_view::npos; ++at) {
    if (at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0xA0) return false;
  }
  return std::ranges::all_of(Common::Split(text, '\0'), Common::IsValidUtf8);
}

// The writer writes it as JSON, which is not deeper than the plain reader reads.
bool IsWritten(const Json::Value& value, int depth = 0) {
  if (value.isString()) {
    const char* begin = nullptr;
    const char* end = nullptr;
    return value.getString(&begin, &end) &&
           IsUnicode({begin, static_cast<std::size_t>(end - begin)});
  }
  if (!value.isArray() && !value.isObject()) return true;
  if (depth == StrictJson::kMaxPlainDepth) return false;
  for (auto child = value.begin(); child != value.end(); ++child) {
    if (value.isObject()) {
      const char* end = nullptr;
      const char* begin = child.memberName(&end);
      if (!IsUnicode({begin, static_cast<std::size_t>(end - begin)})) return false;
    }
    if (!IsWritten(*child, depth + 1)) return false;
  }
  return true;
}

// What one reading shows.
void Judge(std::string_view text) {
  Json::Value strict;
  const bool strictly = TestSupport::ReadStrictly(text, strict);
  Json::Value plain("untouched");
  if (!StrictJson::ReadPlainObject(text, plain)) {
    Fuzz::Require(plain == "untouched", "a refused text is not read");
    return;
  }
  Fuzz::Require(strictly, "jsoncpp's strict mode reads what the plain reader reads");
  Fuzz::Require(TestSupport::IdenticalJson(plain, strict), "both read JSON alike");
}

}  // namespace

void Fuzz::Run(std::string_view input) {
  Judge(input);
  Json::Value strict;
  if (!TestSupport::ReadStrictly(input, strict) || !strict.isObject() || !IsWritten(strict)) return;
  const std::string written = StrictJson::WriteCompact(strict);
  Json::Value plain;
  Require(StrictJson::ReadPlainObject(written, plain), "the plain reader reads every JSON object");
  Judge(written);
}
