/*
 * Provokes real failures in several parts of the program and checks that the error document names
 * the functions concerned in plain form. Each case runs an action, catches its error, turns it
 * into JSON with ErrorToJson and reads the function names from the line tags along the chain. The
 * expected names are those of the throwing functions, so renaming one of them, or throwing from
 * another, means changing the table.
 */
#include <functional>
#include <regex>

#include <gmock/gmock.h>
#include <json/value.h>
#include <openssl/evp.h>

#include "common/guid.h"
#include "common/text/utf8.h"
#include "http/error_response.h"
#include "http/http_format.h"
#include "json/strict.h"
#include "jwt/api.h"
#include "por/merge/merge.h"
#include "por/ops/assign.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"

namespace Http {
namespace {

using Testing::Composite;
using Testing::Nil;
using Testing::Tree;

// Only the first byte differs between keys, so secrets 1 and 9 give keys that do not accept each
// other's signatures. The raw key from OpenSSL is handed over together with EVP_PKEY_free, which
// releases it.
Network::JWT::Key HmacKey(std::uint8_t secret) {
  const std::uint8_t bytes[] = {secret, 2, 3};
  return {EVP_PKEY_new_raw_private_key(EVP_PKEY_HMAC, nullptr, bytes, sizeof bytes), EVP_PKEY_free};
}

std::string Token(std::string_view claims, std::uint8_t secret = 1) {
  Json::Value value;
  // Claims that are no JSON fail here, so a slip in the table is not taken for a failure of
  // Decode.
  EXPECT_TRUE(StrictJson::Parse(claims, value)) << claims;
  return Network::JWT::Encode(value, HmacKey(secret));
}

// Checks with secret 1, the default of Token, so a token made without a second argument passes the
// signature and fails on its claims.
void Decode(const std::string& token) {
  static_cast<void>(Network::JWT::Decode(token, HmacKey(1), {}));
}

// The function of each record of the document, head first, from its "linetag".
std::vector<std::string> FunctionsOf(const Json::Value& document) {
  std::vector<std::string> functions;
  // The last record has null as its suberror, which is no object and ends the walk.
  for (const Json::Value* record = &document["origin"]; record->isObject();
       record = &(*record)["suberror"]) {
    const std::string linetag = (*record)["linetag"].asString();
    // The function stands last in a line tag: a tag ending in ", Do" gives "Do".
    functions.push_back(linetag.substr(linetag.rfind(", ") + 2));
  }
  return functions;
}

TEST(ErrorDocument, EachRecordNamesItsFunctionPlainly) {
  // Has the trait x but no y, which the full diff case below needs. Its error is a chain of two
  // records, so that row lists two functions.
  const Tree base = Composite({{"p", 1U}}).With("x", 1U);
  const struct {
    const char* failure;
    std::function<void()> action;
    std::vector<std::string> functions;  // The first ones of the chain.
  } kCases[] = {
      {"a token of two pieces", [] { Decode("a.b"); }, {"DecodeFull"}},
      {"a token signed with another key",
       [] { Decode(Token(R"({"sub": "s"})", 9)); },
       {"DecodeFull"}},
      {"an expired token", [] { Decode(Token(R"({"sub": "s", "exp": 1})")); }, {"DecodeFull"}},
      {"a token without subject", [] { Decode(Token(R"({"iss": "s"})")); }, {"ValidatePayload"}},
      {"a token with an empty role",
       [] { Decode(Token(R"({"sub": "s", "scope": [""]})")); },
       {"Do"}},
      {"an assignment of another kind",
       [] {
         Tree target(1U);
         Por::Util::AssignUnit(*target, *Tree(u"text"), Por::GetInMemoryUnitFactory());
       },
       {"Apply"}},
      {"a full diff of no composite for a trait that the base lacks",
       [&] {
         static_cast<void>(Por::Util::Merge(
             *base, *Composite().With("y", Nil().With("FullDiff")).With("PackedDiff"),
             Por::GetInMemoryUnitFactory()));
       },
       {"MergeImpl", "Process"}},
      {"a body that is no JSON", [] { static_cast<void>(GetJsonBody("{", {})); }, {"GetJsonBody"}},
      {"invalid UTF-8",
       [] { static_cast<void>(Common::ConvertFromUtf8("\xFF")); },
       {"ConvertFromUtf8"}},
      {"no GUID", [] { static_cast<void>(Common::ToGuid(std::string("x"))); }, {"ToGuid"}},
  };
  // regex_match compares the whole name, so a namespace, a return type, parameters or template
  // arguments around an ordinary name make it fail.
  const std::regex plain("operator\\S+|[A-Za-z_][A-Za-z0-9_]*");
  for (const auto& row : kCases) {
    const Common::Error error = Testing::ThrownBy(row.action);
    const std::vector<std::string> functions = FunctionsOf(ErrorToJson(error));
    // std::equal below reads as many functions as the row lists, so a shorter chain must stop the
    // test first.
    ASSERT_GE(functions.size(), row.functions.size()) << row.failure;
    EXPECT_TRUE(std::equal(row.functions.begin(), row.functions.end(), functions.begin()))
        << row.failure << ": " << testing::PrintToString(functions);
    // Goes through the whole chain, also the records behind those that the row lists.
    for (const std::string& function : functions) {
      EXPECT_TRUE(std::regex_match(function, plain)) << row.failure << ": " << function;
    }
  }
}

}  // namespace
}  // namespace Http
