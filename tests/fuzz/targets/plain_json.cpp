// Input: a JSON text. Whatever the plain reader reads, the general reader reads to the same value,
// typed alike; whatever it leaves, it leaves untouched.

#include <json/value.h>

#include "json/plain_reader.h"
#include "json/strict.h"
#include "tests/fuzz/harness.h"
#include "tests/support/json_identical.h"

void Fuzz::Run(std::string_view input) {
  Json::Value plain("untouched");
  if (!StrictJson::ReadPlainObject(input, plain)) {
    Require(plain == "untouched", "a text left to the general reader is not read");
    return;
  }
  Json::Value general;
  Require(StrictJson::ParseUniqueMembersWithGeneralReader(input, general),
          "the general reader accepts plain JSON");
  Require(TestSupport::IdenticalJson(plain, general), "both readers read plain JSON alike");
}
