/*
 * Checks how errors, values and times become JSON answers, and how a request body is read. An
 * error is a chain of records, each the reason of the one before it. Status and reason are decided
 * from the whole chain, while the document describes each record in turn under "origin". Documents
 * are compared as parsed JSON, so the order of members does not matter there.
 */
#include <ranges>

#include <gmock/gmock.h>

#include "common/text/utf8.h"
#include "http/error_response.h"
#include "http/errors.h"
#include "http/http_format.h"
#include "tests/support/errors.h"
#include "tests/support/rest/call.h"

namespace Http {
namespace {

using Testing::ParseJson;

Common::Error Chain(const std::vector<std::uint32_t>& codes) {
  Common::Error chain;
  // Goes from the last code to the first, because each new record takes the chain so far as its
  // reason. For {A, B}, B is made first and A becomes the head.
  for (const std::uint32_t code : codes | std::views::reverse) {
    chain = Common::Error(Common::ErrorCode(code)).WithReason(chain);
  }
  return chain;
}

TEST(ErrorResponse, TheWholeChainDecidesStatusAndReason) {
  // The place in the chain and the company of other codes both count. 0x4000A alone gives 400, but
  // with 0x2900003 before or after it 500. In turn 0x2900003 alone gives 500, and with 0x40011
  // further down 404. Rows that name no reason expect "UnknownCode".
  const struct {
    std::vector<std::uint32_t> codes;
    int status;
    const char* reason = "UnknownCode";
  } cases[] = {
      {{0x2900003}, 500},
      {{0x2900006, 0x2900002}, 400},
      {{0x290000B, 0x2900001}, 400},
      {{0x40011, 0x2900006}, 501, "SpecifiedFileDoesNotExist"},
      {{0x2900003, 0xFFF1, 0x40011}, 404, "SpecifiedFileDoesNotExist"},
      {{0x40030}, 404},
      {{0x40014, 0x290000B}, 404, "accessDenied"},
      {{0x290000D, 0x40014}, 400, "accessDenied"},
      {{0x40014, 0x4002F}, 400, "passwordRequired"},
      {{0x4001F4}, 400, "passwordRequired"},
      {{0xA10016}, 400, "passwordRequired"},
      {{0x10459}, 400, "passwordRequired"},
      {{0x4000A}, 400},
      {{0x4000A, 0x2900003}, 500},
      {{0x2900003, 0x4000A}, 500},
      {{0x290000D, 0xFFF0}, 400},
      {{0x2900010, 0x290000D}, 409},
      {{0x2900003, 0x2900010}, 403},
      {{0x4002D, 0x40004}, 500, "SpecifiedFilePathDoesNotExist"},
  };
  for (const auto& [codes, status, reason] : cases) {
    const Common::Error error = Chain(codes);
    // Puts the codes of the chain into each failure message, as the rows have no names.
    SCOPED_TRACE(ErrorCodeChainText(error));
    EXPECT_EQ(MakeErrorResponse(error)->GetStatus(), status);
    EXPECT_EQ(ErrorToJson(error)["reason"], reason);
  }
}

TEST(ErrorResponse, TheDocumentDescribesEveryRecord) {
  const Common::Error error =
      Common::Error(
          Common::ErrorCode(0x40001), u"é",
          {{"wide", Common::StringView(u"ü")}, {"narrow", std::string_view("n")}, {"number", 26}},
          {})
          .WithReason(Common::Error(kHandlerFailed, Common::LineTag{}));
  Json::Value document = ErrorToJson(error);
  // The line tag and "$module" are taken out because their values are not compared. removeMember
  // gives false for a missing name, so both still have to be present.
  for (Json::Value* record : {&document["origin"], &document["origin"]["suberror"]}) {
    EXPECT_TRUE(record->removeMember("linetag", nullptr));
    EXPECT_TRUE((*record)["fields"].removeMember("$module", nullptr));
  }
  EXPECT_TRUE(document["context"].removeMember("$module", nullptr));
  // The upper 16 bits of a code are the module and the lower 16 the code within it: 0x02900003
  // gives 0x290, which is 656, and 3. "serCode" joins the full codes, head first. The number 26 is
  // "0x1a" in the context but an empty text in the record's fields.
  EXPECT_EQ(ParseJson(document.toStyledString()), ParseJson(R"({
    "context": {"wide": "ü", "narrow": "n", "number": "0x1a"},
    "domain": "FileIO", "message": "é", "reason": "UnknownCode", "serCode": "0x00040001+0x02900003",
    "origin": {"module": 4, "code": 1, "text": "é",
               "fields": {"wide": "ü", "narrow": "n", "number": ""},
               "suberror": {"module": 656, "code": 3, "text": "", "fields": {}, "suberror": null}}})"));

  // The cause has no text of its own, and then "message" is left out and not written as an empty
  // text.
  EXPECT_FALSE(ErrorToJson(error.GetCause()).isMember("message"));
  EXPECT_EQ(ErrorToJson(error.GetCause())["domain"], "UnknownDomain");
  EXPECT_EQ(ErrorToJson(Chain({0x2330001}))["domain"], "EnterpriseDoriRestore");
}

TEST(JsonResponse, IsOneLineWithTheJsonContentType) {
  // The caller's own Content-Type must give way to the JSON one.
  const auto response =
      MakeJsonResponse(201, ParseJson(R"({"total": 0})"), {{"Content-Type", "text/plain"}});
  std::string type;
  response->GetHeaders().Get("Content-Type", type);
  EXPECT_EQ(type, "application/json");
  EXPECT_EQ(ViewBody(response->GetBody()), "{\"total\":0}\n");
}

TEST(JsonBody, IsParsedLenientlyAndCheckedForItsType) {
  // A comment before the value and text after it are both accepted.
  EXPECT_EQ(GetJsonBody("/* note */ {\"a\": 1} trailing", {Json::objectValue})["a"], 1);
  // Empty, unfinished and very deep text all end in the same error. The 5000 open brackets must be
  // refused before the parser's recursion uses up the stack.
  for (const std::string& text : {std::string(), std::string("{"), std::string(5000, '[')}) {
    EXPECT_ERROR(GetJsonBody(text, {Json::objectValue}), 0x2900001);
  }
  const Common::Error mismatch = Testing::ThrownBy([] {
    GetJsonBody("true", {Json::objectValue, Json::arrayValue});
  });
  EXPECT_TRUE(Testing::HasCode(mismatch, 0x2900002));
  // The expected types are listed as "array, object" although the call gives them the other way
  // round.
  EXPECT_EQ(Common::ConvertToUtf8(mismatch.GetText()),
            "Body type mismatch. Expected one of 'array, object' types. Actual type is 'boolean'.");
}

TEST(JsonTime, IsIsoTextOrNull) {
  EXPECT_EQ(UnixTimeToJson(0), "1970-01-01T00:00:00.000Z");
  // One second before the epoch has to give a date in 1969, not an error.
  EXPECT_EQ(UnixTimeToJson(-1), "1969-12-31T23:59:59.000Z");
  // A time too large for a date gives null, so callers must expect a value that is no text.
  EXPECT_TRUE(UnixTimeToJson(INT64_MAX).isNull());
}

}  // namespace
}  // namespace Http
