#include <gmock/gmock.h>

#include "common/text/utf8.h"
#include "registration/outcome.h"
#include "registration/request.h"
#include "registration/server/split_url.h"
#include "tests/support/errors.h"
#include "tests/support/rest/call.h"

namespace {

using namespace AgentRestApi;

RegistrationRequest Convert(const std::string& body) {
  RegistrationRequest record;
  ConvertRegistrationRequest(Testing::MakeRequest({.body = body}), record);
  return record;
}

TEST(RegistrationRequest, NamesTheFirstFieldThatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", R"(Field "environment" is required.)"},
      {R"({"environment": ""})", R"(Field "address" is required.)"},
      {R"({"login": null, "uid": 1})", R"(Field "login" has invalid type.)"},
      {R"({"port": "1", "login": 1})", R"(Field "port" has invalid type.)"},
      {R"({"port": 1.0})", R"(Field "port" has invalid type.)"},
      {R"({"port": 2147483648})", R"(Field "port" has invalid type.)"},
      {R"({"update": 1})", R"(Field "update" has invalid type.)"},
  };
  for (const auto& [body, text] : cases) {
    const Common::Error error = Testing::ThrownBy([&] { return Convert(body); });
    EXPECT_TRUE(Testing::HasCode(error, 2)) << body;
    EXPECT_EQ(Common::ConvertToUtf8(error.GetText()), text);
  }
  for (const char* port : {"-1", "-2147483649", "-9223372036854775808"}) {
    EXPECT_THAT([port] { Convert(std::string(R"({"update": true, "port": )") + port + '}'); },
                testing::ThrowsMessage<std::runtime_error>(
                    "Negative integer can not be converted to unsigned integer"))
        << port;
  }
}

TEST(RegistrationRequest, DropsOneSlashAndChoosesThePortAndTheTrust) {
  const auto record = Convert(R"({"environment": "cloud", "address": "h//"})");
  EXPECT_EQ(record.address, "h/");
  EXPECT_EQ(record.GetServer().port, 443u);
  EXPECT_EQ(Convert(R"({"update": true})").GetServer().port, 9877u);

  const std::pair<std::string, HttpsMode> cases[] = {
      {R"("apigw_pinnedpubkey": "", "apigw_verify_ca_sys": true)", HttpsMode::PinnedKey},
      {R"("apigw_verify_ca_sys": true, "apigw_verify_ca_bundle": true)", HttpsMode::SystemStore},
      {R"("apigw_verify_ca_sys": false, "apigw_verify_ca_bundle": true)", HttpsMode::CaBundle},
      {R"("apigw_verify_ca_bundle": false)", HttpsMode::Default},
  };
  for (const auto& [keys, mode] : cases) {
    EXPECT_EQ(Convert(R"({"update": true, )" + keys + '}').https_mode, mode) << keys;
  }
}

TEST(Outcome, AnErrorAsTextIsItsWholeChainInUtf8) {
  const Common::Error error =
      Common::Error(Common::ErrorCode(0x2260001), u"outer ü")
          .WithReason(Common::Error(Common::ErrorCode(0x2470001), u"inner"));
  const std::string text = ErrorToText(error);
  EXPECT_THAT(text, testing::AllOf(testing::HasSubstr("outer \xC3\xBC"),
                                   testing::HasSubstr("inner"), testing::HasSubstr("\n")));
  EXPECT_LT(text.find("outer"), text.find("inner"));
}

TEST(SplitUrl, FindsThePartsThatAreThere) {
  const std::pair<const char*, const char*> cases[] = {
      {"tcp://gateway:7783", "tcp|gateway|7783||"},
      {"gateway", "|gateway|0||"},
      {"tcp://", "|tcp|0|//|"},
      {"h:x/a/b?q=1", "|h|0|/a/b|q=1"},
      {"h:12x?to=a://b/c", "|h|12||to=a://b/c"},
      {"h?to=a://b", "|h|0||to=a://b"},
      {"tcp://[::1]:5/p", "tcp|[::1]|5|/p|"},
      {"tcp://[::1", "tcp|[::1|0||"},
      {"h:4294967295", "|h|4294967295||"},
      {"h:4294967297", "|h|0||"},
      {"h:-1", "|h|0||"},
  };
  for (const auto& [url, parts] : cases) {
    Http::SimpleUri uri;
    SplitUrl(uri, url);
    EXPECT_EQ(uri.GetScheme() + '|' + uri.GetAuthority().host + '|' +
                  std::to_string(uri.GetAuthority().port) + '|' + uri.GetPath().text + '|' +
                  uri.GetQuery(),
              parts);
  }
}

}  // namespace
