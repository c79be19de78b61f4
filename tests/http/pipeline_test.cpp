/*
 * Sends requests through the handlers and checks each answer together with what reaches the log. A
 * function handler applies the rules for the caller's address and, where asked, for host and
 * origin, then runs its function and turns whatever is thrown into an answer. AccessCheck puts a
 * check of the bearer token and its scopes in front of such a handler, with a mock as the agent
 * core. A LogCapture has to exist before the call it observes, so tests that look at one case
 * alone create a new one inside their loop.
 */
#include <iconv.h>

#include <optional>
#include <stdexcept>

#include <gmock/gmock.h>
#include <unicode/uchar.h>

#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "http/access/link_constraints.h"
#include "http/error_response.h"
#include "http/errors.h"
#include "http/register_handler.h"
#include "plugin/ostrel_validator.h"
#include "tests/support/capture.h"
#include "tests/support/errors.h"
#include "tests/support/rest/call.h"
#include "tests/support/rest/mock_agent_core.h"

namespace Http {
namespace {

using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::Pair;

// Answers 200 to whatever it gets, so any other status comes from the handlers around it.
std::unique_ptr<Response> Greet(std::unique_ptr<Request>, const Runtime::ServiceHolder&) {
  return MakeTextResponse(200, "hello");
}

TEST(Pipeline, OnlyTheLoopbackAddressIsLocal) {
  // The last text is the long form of ::1 and must count as the same address.
  for (const char* address : {"127.0.0.1", "::1", "0:0:0:0:0:0:0:1"}) {
    EXPECT_EQ(Testing::Call(Greet, {.headers = {{"X-Remote-IP", address}}}).body, "hello");
  }
  for (const std::string address : {"127.0.0.2", "::ffff:127.0.0.1", ""}) {
    const Testing::LogCapture log;
    const auto answer = Testing::Call(Greet, {.headers = {{"X-Remote-IP", address}}});
    EXPECT_EQ(answer.status, 403);
    // The caller learns nothing beyond the status; the reason goes to the log.
    EXPECT_EQ(answer.body, "");
    EXPECT_THAT(log.Text(), HasSubstr("Remote request from address " + address + " not allowed."));
  }
  // Filled beforehand to show that a missing header clears the address and does not leave an old
  // one standing.
  std::string address = "stale";
  EXPECT_FALSE(IsLocalRequest(StdMapHeaders(), address));
  EXPECT_EQ(address, "");

  // With Callers::Any the address is not looked at, so the same function answers a remote caller.
  SyncFunctionRequestHandler open(Greet, Runtime::ServiceHolder(nullptr), Callers::Any);
  EXPECT_EQ(Testing::Call(open, {.headers = {{"X-Remote-IP", "10.0.0.1"}}}).status, 200);
}

TEST(Pipeline, ARouteWithoutTokenServesOnlyTheLoopbacksOwnSites) {
  SyncFunctionRequestHandler handler(Greet, Runtime::ServiceHolder(nullptr), Callers::LocalOnly,
                                     Sites::LoopbackOnly);
  // A missing Host or Origin passes. Host names and schemes are compared without case, and the
  // port may be absent or empty. Any address in the 127 block counts here, also in its IPv6-mapped
  // form, which is wider than the rule for the caller's address.
  const HeaderMap served[] = {
      {},
      {{"Host", "127.0.0.1:8700"}},
      {{"Host", "localhost"}, {"Origin", "http://localhost:3000"}},
      {{"Host", "LocalHost:1"}, {"Origin", "HTTPS://127.0.0.1"}},
      {{"Host", "[::1]:8700"}, {"Origin", "http://[::1]"}},
      {{"Host", "127.9.9.9:"}, {"Origin", "http://[::ffff:127.0.0.1]:80"}},
  };
  for (const HeaderMap& headers : served) {
    EXPECT_EQ(Testing::Call(handler, {.headers = headers}).body, "hello");
  }
  // It is not enough that a name begins with a loopback one. An IPv6 address needs brackets and an
  // IPv4 address must have none, the port has to be a number, and an Origin needs http or https. A
  // header that is present but empty is refused, unlike a missing one. The last row shows that a
  // good Host does not make up for a foreign Origin.
  const HeaderMap refused[] = {
      {{"Host", "attacker.example:8700"}},
      {{"Host", "localhost.attacker.example"}},
      {{"Host", "127.0.0.1.nip.io:8700"}},
      {{"Host", "10.0.0.1:8700"}},
      {{"Host", "[::ffff:10.0.0.1]:8700"}},
      {{"Host", "localhost"}, {"Origin", "http://[::ffff:10.0.0.1]"}},
      {{"Host", "::1"}},
      {{"Host", "[127.0.0.1]"}},
      {{"Host", "localhost:80x"}},
      {{"Host", "127.0.0.1:8700, attacker.example"}},
      {{"Host", ""}},
      {{"Origin", "null"}},
      {{"Origin", "https://attacker.example"}},
      {{"Origin", "http://localhost.attacker.example"}},
      {{"Origin", "file://localhost"}},
      {{"Origin", "localhost"}},
      {{"Host", "localhost:8700"}, {"Origin", "http://attacker.example:8700"}},
  };
  for (const HeaderMap& headers : refused) {
    const Testing::LogCapture log;
    const auto answer = Testing::Call(handler, {.headers = headers});
    EXPECT_EQ(answer.status, 403) << headers.begin()->second;
    EXPECT_EQ(answer.body, "");
    // One pattern covers both messages, since a row may fail on either header.
    EXPECT_THAT(log.Text(),
                ContainsRegex("Request (for host|from origin) .* not allowed: it is not "
                              "a loopback one."));
  }

  // Without the Sites argument host and origin are not checked, so foreign ones pass and only the
  // caller's address still counts.
  SyncFunctionRequestHandler tokenRoute(Greet, Runtime::ServiceHolder(nullptr), Callers::LocalOnly);
  EXPECT_EQ(Testing::Call(tokenRoute, {.headers = {{"Host", "relay.example"},
                                                   {"Origin", "https://relay.example"}}})
                .status,
            200);
}

TEST(Pipeline, OutsideTextReachesTheLogEscaped) {
  const Testing::LogCapture log;
  SyncFunctionRequestHandler handler(
      [](std::unique_ptr<Request> request,
         const Runtime::ServiceHolder&) -> std::unique_ptr<Response> {
        // Carries the query into the error's text, so the same characters reach the log by two
        // ways: the request line and the error.
        throw Common::Error(kConflict, "taken: " + request->GetUri().GetQuery());
      },
      Runtime::ServiceHolder(nullptr), Callers::Any);
  EXPECT_EQ(Testing::Call(handler, {.query = "a=\r\n2026 [error] forged\x1B"}).status, 409);
  // The request line has to stay one line, so its line feed is written as \n. The error's text may
  // span lines: there the line feed stays, but the next line starts with "| ", so it cannot pass
  // for an entry of its own.
  EXPECT_THAT(log.Text(), AllOf(HasSubstr("GET /test?a=\\r\\n2026 [error] forged\\x1B "),
                                HasSubstr("taken: a=\\r\n| 2026 [error] forged\\x1B"),
                                Not(HasSubstr("\r")), Not(HasSubstr("\x1B"))));
}

// The code points of a text as the C library reads UTF-8, or none when it is not well-formed.
std::optional<std::u32string> ReadUtf8(std::string text) {
  // With the byte order in its name, UTF-32LE gives the code points without a byte order mark in
  // front.
  const iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
  // A text has at most as many code points as bytes, so this is always room enough.
  std::u32string points(text.size(), U'\0');
  char* in = text.data();
  std::size_t inLeft = text.size();
  auto* out = reinterpret_cast<char*>(points.data());
  std::size_t outLeft = points.size() * sizeof(char32_t);
  const bool read = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  if (!read) return std::nullopt;
  // outLeft counts the bytes that were not filled. The two bytes of "é" reserve two places, one
  // point leaves 4 bytes over, and the size becomes 2 - 1 = 1.
  points.resize(points.size() - outLeft / sizeof(char32_t));
  return points;
}

// Logs the capture of its path and fails with it in a field.
std::unique_ptr<Response> EchoCapture(std::unique_ptr<Request> request,
                                      const Runtime::ServiceHolder&) {
  const std::string& capture = request->GetUri().GetPath().capture;
  ZQM_LOG_INFO("capture %s.", capture.c_str());
  throw Common::Error(kConflict, "taken", {{"capture", capture}});
}

TEST(Pipeline, EveryLogLineIsTextThatATerminalShows) {
  SyncFunctionRequestHandler handler(Greet, Runtime::ServiceHolder(nullptr), Callers::LocalOnly,
                                     Sites::LoopbackOnly);
  SyncFunctionRequestHandler echo(EchoCapture, Runtime::ServiceHolder(nullptr), Callers::Any);
  const Testing::LogCapture log;
  // Holds control characters as lone bytes and as proper UTF-8, line separators, broken sequences,
  // surrogates, and invisible or direction-changing characters. Each of them would change what a
  // terminal shows or make the log malformed.
  for (const std::string_view outside : {
           "\x9B[8m", "\xC2\x9B[8m",   "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9",
           "\xFF",    "\xC3",          "\xC0\x8A", "\xED\xA0\x80", "\xED\xA0\xBD\xED\xB8\x80",
           "\x1B[8m", "\u202Eexe.txt", "\u2067",   "\u200B",       "\u061C",
           "\u00AD",  "\uFEFF",        "\uFFF9",   "\U000E0041",
       }) {
    const std::string sent(outside);
    // The made-up host is refused, so the text has to appear twice, in the request line and in the
    // message about the host. The next call does the same for the origin.
    Testing::Call(handler, {.query = "a=" + sent, .headers = {{"Host", "h" + sent}}});
    Testing::Call(handler, {.query = "b=" + sent, .headers = {{"Origin", "http://o" + sent}}});
    // Brings the text in by the path, by a format argument and by an error field.
    Testing::Call(echo, {.id = "c" + sent, .path = "/test/" + sent});
  }
  const std::string text = log.Text();
  for (const std::string_view line : Common::Split(text, '\n')) {
    SCOPED_TRACE(line);
    const std::optional<std::u32string> points = ReadUtf8(std::string(line));
    // A line that is not well-formed UTF-8 has no code points to look at, so the test ends here.
    ASSERT_TRUE(points);
    for (const char32_t point : *points) {
      // Goes by Unicode category and not by a list of characters, so the check also covers
      // characters that are not among the samples. The control category includes the tab.
      const auto category = u_charType(static_cast<UChar32>(point));
      EXPECT_TRUE(category != U_CONTROL_CHAR && category != U_FORMAT_CHAR &&
                  category != U_LINE_SEPARATOR && category != U_PARAGRAPH_SEPARATOR)
          << std::hex << static_cast<std::uint32_t>(point);
    }
  }
  EXPECT_THAT(text,
              AllOf(HasSubstr("GET /test?a=\\x9B[8m "), HasSubstr("?a=\\u0085 "),
                    HasSubstr("host h\\u2028 not"), HasSubstr("origin http://o\\u009B[8m not"),
                    HasSubstr("GET /test/\\u202Eexe.txt "), HasSubstr("capture c\\u202Eexe.txt."),
                    HasSubstr("| capture: c\\xED\\xA0\\xBD\\xED\\xB8\\x80\n"),
                    HasSubstr("?a=\\U000E0041 "), HasSubstr("host h\\uFEFF not")));
}

TEST(Pipeline, APasswordInTheQueryNeverReachesTheLog) {
  const Testing::LogCapture log;
  SyncFunctionRequestHandler handler(
      [](std::unique_ptr<Request>, const Runtime::ServiceHolder&) -> std::unique_ptr<Response> {
        // The failure makes the handler log the request's "uri" field as well, so the query
        // reaches the log in two places.
        throw Common::Error(kConflict, "taken");
      },
      Runtime::ServiceHolder(nullptr), Callers::Any);
  // As the query reader reads them: each value reaches up to the next '&'.
  const std::pair<std::string, std::string> kCases[] = {
      {"a=1&Pass%77ord=s3cret;pwd%5B%5D=s3cret&b=2", "a=1&Pass%77ord=***&b=2"},
      {"a=1;pwd%5B%5D=s3cret&b=2", "a=1;pwd%5B%5D=***&b=2"},
      {"x=1#&password=s3cret", "x=1#&password=***"},
      {"password=ab#s3cret&b=2", "password=***&b=2"},
  };
  // Names are compared after decoding and without case: %77 is "w", so "Pass%77ord" counts as a
  // password, and so does "pwd" with encoded brackets. In the first row the mask runs over the
  // semicolon up to the '&' and takes the second secret with it. The second row shows that a name
  // after a semicolon is recognised too, the last one that a '#' does not end the value.
  for (const auto& [query, shown] : kCases) {
    EXPECT_EQ(Testing::Call(handler, {.query = query}).status, 409);
    EXPECT_THAT(log.Text(), AllOf(HasSubstr("GET /test?" + shown + " "),
                                  HasSubstr("uri: /test?" + shown + "\n")));
  }
  // One capture serves all cases, so this covers every request made above.
  EXPECT_THAT(log.Text(), Not(HasSubstr("s3cret")));
}

TEST(Pipeline, WhatAHandlerThrowsIsAnsweredLoggedAndTimed) {
  // A Common::Error answers with the status of its code, a RestApi::Error with its own status and
  // document. Another std::exception becomes a 400 with code 0x02900001. Anything else thrown, or
  // no response at all, gives a 500 without codes.
  const struct {
    void (*action)();
    int status;
    const char* codes;
    const char* logged;
  } cases[] = {
      {[] { throw Common::Error(kConflict, "taken"); }, 409, "0x0290000d", "taken"},
      {[] {
         throw RestApi::Error{418, MakeErrorDocument("d", "r", "s")};
       },
       418, "s", "\"domain\" : \"d\""},
      {[] { throw std::runtime_error("plain"); }, 400, "0x02900001", "plain"},
      {[] { throw 1; }, 500, "", "unknown type"},
      {[] {}, 500, "", "no response"},
  };
  for (const auto& row : cases) {
    const Testing::LogCapture log;
    SyncFunctionRequestHandler handler(
        [&](std::unique_ptr<Request>, const Runtime::ServiceHolder&) {
          row.action();
          // Reached only by the last row, whose action does not throw. The null response is then
          // what the handler has to deal with.
          return nullptr;
        },
        Runtime::ServiceHolder(nullptr), Callers::Any);
    const auto answer = Testing::Call(handler, {.query = "a=1"});
    EXPECT_EQ(answer.status, row.status);
    EXPECT_EQ(answer.Codes(), row.codes);
    EXPECT_THAT(log.Text(), HasSubstr(row.logged));
    // The time is a whole number printed with six decimals, hence the fixed zeros. The line is
    // expected for every outcome, also for a failure.
    EXPECT_THAT(log.Text(), ContainsRegex(R"(\[RestApi\] GET /test\?a=1 [0-9]+\.000000)"));
    // Nothing is asked about the request's details for the 500 rows; the others must have them in
    // the log.
    if (row.status != 500) {
      EXPECT_THAT(log.Text(), AllOf(HasSubstr("0x2900011: Request"), HasSubstr("uri: /test?a=1")));
    }
  }
}

TEST(Pipeline, ACompletionThatThrowsIsToldOfItsOwnError) {
  struct Completion final : Server::RequestCompletion {
    void Complete(const Common::Error& result) override {
      codes.push_back(result.GetCode());
      // Throws on success only, so the second call, which brings this very error back, ends
      // normally.
      if (result.IsSuccess()) throw Common::Error(kConflict);
    }
    std::vector<std::uint32_t> codes;
  } completion;
  std::unique_ptr<Response> response;
  SyncFunctionRequestHandler handler(Greet, Runtime::ServiceHolder(nullptr), Callers::Any);
  // The work is over when Handle returns, and there is no job to hand back.
  EXPECT_EQ(handler.Handle(Testing::MakeRequest(), response, completion), nullptr);
  // Success is reported first, and then the error that this report itself threw.
  EXPECT_THAT(completion.codes, testing::ElementsAre(0u, std::uint32_t{kConflict}));
}

// Sets up a token check in front of Greet. The mock accepts one token and reports the entries of
// scopes_ for it, so a test chooses a token's rights by setting scopes_ before Call.
class AccessCheck : public testing::Test {
 protected:
  AccessCheck() {
    ON_CALL(agentCore_, ValidateToken)
        .WillByDefault(
            [this](const std::string& token, const OstrelClient::ScopeCallback& onScope) {
              // The text holds a character outside ASCII, so the tests also see that it reaches
              // the answer's body as UTF-8.
              if (token != "s3cret") return Common::Error(kForbidden, u"abgelehnt ü");
              for (const auto& [service, role] : scopes_) onScope("tenant", service, "agent", role);
              return Common::Error();
            });
  }

  // Builds the handlers anew for each call, so no result of an earlier token check can carry over.
  // Either of the two listed rights is enough to get in.
  Testing::Answer Call(HeaderMap headers) {
    SyncConstraintsHandler handler(
        std::make_unique<SyncFunctionRequestHandler>(Greet, Runtime::ServiceHolder(nullptr),
                                                     Callers::LocalOnly),
        MakeLinkConstraints(MakeOstrelValidator(&agentCore_), {kProtectionReadWrite, kAgent}));
    return Testing::Call(handler, {.headers = std::move(headers)});
  }

  testing::NiceMock<Testing::MockAgentCore> agentCore_;
  // An entry with the role "agent" and an empty service passes, so tests that leave scopes_ alone
  // depend on the token only.
  std::vector<std::pair<std::string, std::string>> scopes_{{"", "agent"}};
  Testing::LogCapture log_;
};

TEST_F(AccessCheck, NeedsABearerTokenThatNeverReachesTheLog) {
  // The scheme is read without case and must be followed by at least one space, a tab not being
  // enough. The token reaches up to the next space, and the rest is ignored. A well-formed header
  // with a wrong token is answered with the agent core's own text, a malformed one with the fixed
  // text.
  const std::pair<const char*, const char*> cases[] = {
      {"bEaReR s3cret", "hello"},
      {"Bearer s3cret ignored", "hello"},
      {"Bearer  s3cret", "hello"},
      {"BEARER   s3cret  ignored", "hello"},
      {"Bearer s3cret2", "abgelehnt ü"},
      {"Bearer  s3cret2", "abgelehnt ü"},
      {"s3cret", "Invalid token header format"},
      {"Bearer", "Invalid token header format"},
      {"Bearer ", "Invalid token header format"},
      {"Bearer   ", "Invalid token header format"},
      {"Bearers s3cret", "Invalid token header format"},
      {"Bearer\ts3cret", "Invalid token header format"},
      {"Bearers3cret", "Invalid token header format"},
      {"Basic s3cret", "Invalid token header format"},
      {" Bearer s3cret", "Invalid token header format"},
      {"", "Invalid token header format"},
  };
  for (const auto& [header, body] : cases) {
    const auto answer = Call({{"Authorization", header}});
    EXPECT_EQ(answer.body, body) << header;
    EXPECT_EQ(answer.status, answer.body == "hello" ? 200 : 401) << header;
    // A request that passes gets the inner answer unchanged; the content type is added for
    // refusals only.
    if (answer.status == 200) {
      EXPECT_TRUE(answer.headers.empty());
    } else {
      EXPECT_THAT(answer.headers, ElementsAre(Pair("Content-Type", "text/plain")));
    }
  }
  // The wrong tokens and most malformed headers contain the same word, so this covers refused
  // requests as well as accepted ones.
  EXPECT_THAT(log_.Text(), AllOf(HasSubstr("Link Constraints"), Not(HasSubstr("s3cret"))));
}

TEST_F(AccessCheck, OneScopeEntryMustMatchExactly) {
  // Service and role must both match in the same entry: "protection" with "agent" beside "" with
  // "readwrite" has all the right words in the wrong pairs. Case counts too. The strings with a
  // zero byte are built with their length, so the byte stays in, and a comparison that stopped
  // there would wrongly let them pass.
  const std::pair<decltype(scopes_), bool> cases[] = {
      {{{"other", "x"}, {"protection", "readwrite"}}, true},
      {{}, false},
      {{{"protection", "readonly"}}, false},
      {{{"protection", "ReadWrite"}}, false},
      {{{"protection", "agent"}, {"", "readwrite"}}, false},
      {{{std::string("protection\0x", 12), "readwrite"}}, false},
      {{{"protection", std::string("readwrite\0", 10)}}, false},
      {{{std::string("\0", 1), "agent"}}, false},
  };
  for (const auto& [scopes, passes] : cases) {
    scopes_ = scopes;
    const auto answer = Call({{"Authorization", "Bearer s3cret"}});
    // The token itself is accepted here, so lacking rights give 403, whereas a refused token gives
    // 401.
    EXPECT_EQ(answer.status, passes ? 200 : 403);
    EXPECT_EQ(answer.body, passes ? "hello" : "Forbidden");
    EXPECT_EQ(answer.headers.size(), passes ? 0u : 1u);
  }
}

TEST_F(AccessCheck, AnEntryWithoutARoleRefusesTheTokenWhereverItStands) {
  // The first list begins with an entry that would be enough alone, so the check may not stop at
  // the first match. A role that starts with a zero byte or is not UTF-8 is treated like an empty
  // one.
  for (const auto& scopes : {decltype(scopes_){{"protection", "readwrite"}, {"other", ""}},
                             decltype(scopes_){{"other", std::string("\0x", 2)}},
                             decltype(scopes_){{"other", "\xFF"}}}) {
    scopes_ = scopes;
    const auto answer = Call({{"Authorization", "Bearer s3cret"}});
    EXPECT_EQ(answer.status, 401);
    EXPECT_THAT(answer.body, HasSubstr("The token"));
  }
}

TEST_F(AccessCheck, ComesBeforeTheLoopbackRuleAndTheTimer) {
  // Breaks two rules at once: there is no token, and the address is remote. The 401 shows that the
  // token is checked first, since the address rule would give 403.
  const auto answer = Call({{"X-Remote-IP", "10.0.0.1"}});
  EXPECT_EQ(answer.status, 401);
  EXPECT_EQ(answer.body, "Authorization header not found");
  EXPECT_THAT(log_.Text(), HasSubstr("Request not allowed: Authorization header not found."));
  // The inner handler writes this line for its requests, so its absence shows that the request did
  // not get that far.
  EXPECT_THAT(log_.Text(), Not(HasSubstr("[RestApi] GET")));
}

TEST_F(AccessCheck, ValidateThrowsTheAgentCoresError) {
  // Returns without a result for the accepted token; an exception here would fail the test.
  MakeOstrelValidator(&agentCore_)->Validate("s3cret");
  EXPECT_ERROR(MakeOstrelValidator(&agentCore_)->Validate("other"), kForbidden);
}

}  // namespace
}  // namespace Http
