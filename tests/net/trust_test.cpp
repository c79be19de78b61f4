#include "common/text/utf8.h"
#include "tests/net/fixture.h"
#include "tests/support/capture.h"

namespace Http::Curl {
namespace {

using Testing::Certificate;
using testing::ElementsAre;
using testing::HasSubstr;
using Testing::TestServer;
using Trust = TransportFixture;

TEST_F(Trust, NeedsTheChainTheNameAndThePin) {
  const Certificate stranger = Certificate::MakeAuthority("other").IssueServer("IP:127.0.0.1");
  const Certificate misnamed = root.IssueServer("DNS:other.test");
  const struct {
    const char* name;
    std::vector<Certificate> served;
    int verifyPeer;
    int verifyHost;
    std::string pin;
    Result result;
  } cases[] = {
      {"trusted", chain, 1, 2, "", kNoFailure},
      {"right pin", chain, 1, 2, chain[0].Pin(), kNoFailure},
      {"wrong pin", chain, 1, 2, stranger.Pin(), kWrongPin},
      {"untrusted", {stranger}, 1, 2, "", kUntrusted},
      {"untrusted, right pin alone", {stranger}, 0, 0, stranger.Pin(), kNoFailure},
      {"untrusted, wrong pin alone", {stranger}, 0, 0, misnamed.Pin(), kWrongPin},
      {"wrong name", {misnamed}, 1, 1, "", kUntrusted},
      {"wrong name, unchecked", {misnamed}, 1, 0, "", kNoFailure},
  };
  for (const auto& row : cases) {
    const TestServer server(row.served);
    options->SetVerifyPeer(row.verifyPeer);
    options->SetVerifyHost(row.verifyHost);
    options->SetPinnedPublicKey(row.pin);
    EXPECT_EQ(ResultOf(server.Address()), row.result) << row.name;
    EXPECT_EQ(server.Requests().empty(), row.result != kNoFailure) << row.name;
  }
}

// Plain HTTP would pass the pin by and carry the password in the clear.
TEST_F(Trust, APinKeepsRequestsOffPlainHttp) {
  const TestServer plain;
  const TestServer toPlain(chain, [&](const std::string&) {
    return Testing::HttpResponse(
        302, "Location: http://127.0.0.1:" + std::to_string(plain.Port()) + "/next\r\n");
  });
  options->SetPinnedPublicKey(chain[0].Pin());
  EXPECT_EQ(ResultOf(plain.Address()), kUnsupportedProtocol);
  EXPECT_NE(ResultOf({"127.0.0.1", plain.Port()}), kNoFailure);
  EXPECT_EQ(GetResultOf(toPlain.Address()), kUnsupportedProtocol);
  EXPECT_EQ(GetResultOf({"127.0.0.1", toPlain.Port()}), kUnsupportedProtocol);
  EXPECT_EQ(ResultOf(toPlain.Address()), kLeavesOrigin);
  EXPECT_THAT(plain.Requests(), testing::IsEmpty());
  EXPECT_EQ(toPlain.Requests().size(), 3U);
}

TEST_F(Trust, ProviderReplacesTheFileAndIsAskedUntilItSucceeds) {
  const TestServer server(chain);
  options->SetCaProvider([] { return std::vector{Certificate::MakeAuthority("other").Der()}; });
  EXPECT_EQ(ResultOf(server.Address()), kUntrusted);

  int calls = 0;
  options->SetCaProvider([&] {
    if (++calls == 1) throw Common::Error(kTlsFailed);
    return std::vector{root.Der(), root.Der()};
  });
  EXPECT_ERROR(Connect(server.Address())->Get({}), kTlsFailed);
  EXPECT_EQ(ResultOf(server.Address()), kNoFailure);
  EXPECT_EQ(ResultOf(server.Address()), kNoFailure);
  EXPECT_EQ(calls, 2);

  const Testing::LogCapture log(Common::kLogError);
  options->SetCaProvider([] { return std::vector<CaData>{"no certificate"}; });
  EXPECT_EQ(ResultOf(server.Address()), kAborted);
  EXPECT_THAT(log.Text(), HasSubstr("== ssl_ctx_callback: SSL: "));
}

TEST_F(Trust, DiscoveryTakesTheFirstFileOrElseADirectory) {
  const Common::String base = Common::ToUtf16String(folder.Path().native());
  const Common::String paths[] = {base + u"/no/a", base + u"/ä", base + u"/no/b", base + u"/dir"};
  const Common::StringView files[] = {paths[0], paths[1]};
  const Common::StringView directories[] = {paths[2], paths[3]};
  const auto discover = [&] { return EnumCACertificates(files, directories); };
  EXPECT_EQ(Testing::ThrownBy(discover).GetText(),
            u"Can't find CA certificates location. Tried:\n  file: " + paths[0] + u"\n  file: " +
                paths[1] + u"\n  dir:  " + paths[2] + u"\n  dir:  " + paths[3]);

  Testing::WriteFile(folder / "dir/root.pem", root.Pem());
  Testing::WriteFile(folder / "dir/below/junk", "junk");
  std::filesystem::create_symlink("root.pem", folder / "dir/0123abcd.0");
  EXPECT_THAT(discover(), ElementsAre(root.Der(), root.Der()));

  Testing::WriteFile(folder / "ä", middle.Pem() + root.Pem() + "trailing text\n");
  EXPECT_THAT(discover(), ElementsAre(middle.Der(), root.Der()));

  for (const std::string& content :
       {std::string(), root.Der(), root.Pem() + root.Pem().substr(0, 99)}) {
    Testing::WriteFile(folder / "ä", content);
    const Common::Error error = Testing::ThrownBy(discover);
    EXPECT_EQ(error.GetText(), u"Can't load CA certificates from file: '" + paths[1] + u"'");
    EXPECT_TRUE(error.GetCause().GetText().starts_with(u"SSL: "));
  }
}

}  // namespace
}  // namespace Http::Curl
