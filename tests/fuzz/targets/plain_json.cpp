// Input: a JSON text. What the plain reader reads, jsoncpp's strict mode reads to the same value,
// typed alike, and what it refuses it leaves untouched. Each object that jsoncpp reads is also
// written again, as JSON for certain, which the plain reader must then read as jsoncpp does.

#include <algorithm>

#include <json/value.h>

#include "json/plain_reader.h"
#include "json/strict.h"
#include "tests/fuzz/harness.h"
#include "tests/support/json_identical.h"

namespace {

int Depth(const Json::Value& value) {
  int deepest = 0;
  if (value.isArray() || value.isObject()) {
    for (const Json::Value& child : value) deepest = std::max(deepest, Depth(child));
    return deepest + 1;
  }
  return 0;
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
  if (!TestSupport::ReadStrictly(input, strict) || !strict.isObject() ||
      Depth(strict) > StrictJson::kMaxPlainDepth) {
    return;
  }
  const std::string written = StrictJson::WriteCompact(strict);
  Json::Value plain;
  Require(StrictJson::ReadPlainObject(written, plain), "the plain reader reads every JSON object");
  Judge(written);
}
