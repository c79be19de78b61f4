#include "net/curl/machine_settings.h"

#include "common/text/utf8.h"
#include "host/components/http_transport.h"
#include "registry/registry.h"
#include "tests/net/fixture.h"
#include "tests/support/capture.h"

namespace Http::Curl {
namespace {

using MachineSettings = TransportFixture;
using Testing::TestServer;

void Store(const Common::String& key, const char16_t* name, const Common::RegValue::Data& value) {
  ASSERT_SUCCESS(CreateValue(Common::Registry::HKEY_LOCAL_MACHINE,
                             (uR"(Software\Brenvik\Global\)" + key).c_str(), name, value));
}

TEST_F(MachineSettings, DecideTheTrustAndVerifyEverythingByDefault) {
  const TestServer misnamed({root.IssueServer("DNS:other.test")});
  const auto tryServer = [&] {
    LoadTlsDefaults(*options);
    return ResultOf(misnamed.Address());
  };
  Store(u"Tls", u"CACertificatesLocation", Common::ToUtf16String(caFile));
  EXPECT_EQ(tryServer(), kUntrusted);
  Store(u"Tls", u"VerifyHost", 0U);
  EXPECT_EQ(tryServer(), kNoFailure);

  // Values of the wrong type count as absent.
  Store(u"Tls", u"CACertificatesLocation", 1U);
  Store(u"Tls", u"VerifyPeer", Common::String(u"0"));
  EXPECT_EQ(tryServer(), kUntrusted);
  Store(u"Tls", u"VerifyPeer", 0U);
  EXPECT_EQ(tryServer(), kNoFailure);
}

TEST_F(MachineSettings, GiveAProxyOnlyWhenEnabledAndComplete) {
  const Testing::LogCapture log;
  OstrelClient::ProxySettings proxy{.Port = 80};
  Store(u"HttpProxy", u"Password", Common::String(u"SECRET"));
  EXPECT_FALSE(ReadHttpProxySettings(proxy));
  EXPECT_EQ(proxy.Password, "");

  Store(u"HttpProxy", u"Enabled", 1U);
  EXPECT_FALSE(ReadHttpProxySettings(proxy));
  Store(u"HttpProxy", u"Host", Common::String(u"proxy"));
  EXPECT_TRUE(ReadHttpProxySettings(proxy));
  Store(u"HttpProxy", u"Port", 0x10000U + 3128);
  Store(u"HttpProxy", u"Login", Common::String(u"ä"));
  EXPECT_TRUE(ReadHttpProxySettings(proxy));
  EXPECT_EQ(std::tie(proxy.Host, proxy.Port, proxy.Login, proxy.Password),
            std::tuple("proxy", 3128, "ä", "SECRET"));
  EXPECT_THAT(log.Text(), testing::HasSubstr("Brenvik provided HTTP proxy settings proxy:80"));
  EXPECT_THAT(log.Text(), testing::Not(testing::HasSubstr("SECRET")));
}

TEST_F(MachineSettings, ReachTheHostsTransportsAfterARefresh) {
  const TestServer server(chain);
  const auto tryWith = [&](Http::TransportFactory& factory) {
    return ResultOf(*factory.Create(server.Address(), BasicCredentials{}));
  };
  Host::HttpTransport withFile(caFile);
  {
    const Testing::LogCapture log;
    EXPECT_EQ(tryWith(withFile), kNoFailure);
    EXPECT_THAT(log.Text(), testing::HasSubstr("Using the CA certificates of '" + caFile));
    EXPECT_THAT(log.Text(), testing::Not(testing::HasSubstr("No file of CA certificates")));
  }

  Host::HttpTransport plain("");
  const Testing::LogCapture log;
  EXPECT_EQ(tryWith(plain), kUntrusted);
  EXPECT_THAT(log.Text(), testing::HasSubstr("the system's certificates are trusted"));
  Store(u"Tls", u"CACertificatesLocation", Common::ToUtf16String(caFile));
  plain.Refresh();
  EXPECT_EQ(tryWith(plain), kNoFailure);
}

}  // namespace
}  // namespace Http::Curl
