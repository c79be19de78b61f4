#include "agent/forward_proxy.h"

#include <gmock/gmock.h>

#include "common/system/process.h"
#include "common/text/hex.h"
#include "tests/support/capture.h"
#include "tests/support/net/test_server.h"
#include "tests/support/temp_dir.h"

namespace AgentRestApi {
namespace {

using Testing::Certificate;
using testing::HasSubstr;

std::string PinOf(const Certificate& certificate) {
  std::string pin;
  for (const unsigned char byte : certificate.KeyDigest()) Common::AppendHexByte(pin, byte);
  return pin;
}

class ForwardProxy : public testing::Test {
 protected:
  ForwardProxy() { Testing::WriteFile(path, old); }

  const std::string path = Common::SystemPath("/opt/brenvik/var/ostrel/forward-proxy.yaml");
  const std::string old = std::string(1000, '#');
  const Testing::LogCapture log{Common::kLogWarning};
};

TEST_F(ForwardProxy, PinsEachKeyOfTheGatewayOnce) {
  const Certificate root = Certificate::MakeAuthority("root");
  const Certificate middle = Certificate::MakeAuthority("middle", &root);
  const Certificate leaf = middle.IssueServer("DNS:other.test");
  const Testing::TestServer gateway({leaf, middle, root});
  std::filesystem::permissions(path, std::filesystem::perms(0640));

  WriteForwardProxyConfig("127.0.0.1", gateway.Port());
  EXPECT_EQ(Testing::ReadFile(path),
            "local-only: false\nwhitelist-only: false\nwhitelist:\n  - address: 127.0.0.1:" +
                std::to_string(gateway.Port()) + "\n    mitm: true\n    pubkey-sha256: " +
                PinOf(root) + '+' + PinOf(middle) + '+' + PinOf(leaf) + '\n');
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(log.Text(), "");
}

TEST_F(ForwardProxy, WritesNoPinForAnUnreachableGateway) {
  WriteForwardProxyConfig("::1", 0);
  EXPECT_THAT(Testing::ReadFile(path),
              testing::EndsWith("  - address: ::1:0\n    mitm: true\n    pubkey-sha256: \n"));
  EXPECT_THAT(log.Text(), HasSubstr("no public key"));
}

TEST_F(ForwardProxy, FailureIsLoggedAndKeepsTheOldFile) {
  for (const char* host : {"a\n  - address: b", "a b", "a#"}) WriteForwardProxyConfig(host, 1);
  EXPECT_EQ(std::ranges::count(log.Text(), '\n'), 3);

  std::filesystem::create_directory(path + ".new");
  WriteForwardProxyConfig("127.0.0.1", 0);
  EXPECT_THAT(log.Text(), HasSubstr("Can't write the forward proxy configuration"));
  EXPECT_EQ(Testing::ReadFile(path), old);
}

}  // namespace
}  // namespace AgentRestApi
