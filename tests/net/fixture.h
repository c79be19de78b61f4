#pragma once

#include <functional>

#include <gmock/gmock.h>

#include "net/curl/global_options.h"
#include "net/curl/transport_factory.h"
#include "net/errors.h"
#include "tests/support/errors.h"
#include "tests/support/net/test_server.h"
#include "tests/support/temp_dir.h"

namespace Http::Curl {

// The libcurl results that the tests expect.
enum Result {
  kNoFailure = 0,
  kUnsupportedProtocol = 1,
  kCouldNotConnect = 7,
  kTimedOut = 28,
  kAborted = 42,
  kBadArgument = 43,
  kRedirectFailed = 47,
  kUntrusted = 60,
  kWrongPin = 90,
  // Not libcurl's: the transport refused a redirect to another origin.
  kLeavesOrigin = -1,
};

// A certificate authority, a chain for 127.0.0.1 below it, and options that trust it.
class TransportFixture : public testing::Test {
 protected:
  TransportFixture() {
    Testing::WriteFile(caFile, root.Pem());
    options->SetCaFile(caFile);
  }

  template <typename Credentials = BasicCredentials>
  std::unique_ptr<Transport> Connect(const ServerAddress& server,
                                     const Credentials& credentials = {}) const {
    return TransportFactory(options).Create(server, credentials);
  }

  // What libcurl says to a POST, or to a GET, which carries no body across a redirect.
  static int ResultOf(
      Transport& transport, const TransportRequest& request = {},
      TransportResult (Transport::*send)(const TransportRequest&) = &Transport::Post) {
    const Common::Error error =
        Testing::ThrownBy([&] { return std::invoke(send, transport, request); });
    if (error.IsSuccess()) return kNoFailure;
    const auto result = static_cast<int>(error.GetNumber("curlResult"));
    EXPECT_TRUE(Testing::HasCode(error, kRequestFailed));
    if (Testing::HasCode(error.GetCause(), kRedirectLeavesOrigin)) {
      EXPECT_EQ(result, kNoFailure);
      return kLeavesOrigin;
    }
    EXPECT_TRUE(Testing::HasCode(error.GetCause(), LibraryCode(result)));
    return result;
  }
  int ResultOf(const ServerAddress& server) const { return ResultOf(*Connect(server)); }
  int GetResultOf(const ServerAddress& server) const {
    return ResultOf(*Connect(server), {}, &Transport::Get);
  }

  const Testing::Certificate root = Testing::Certificate::MakeAuthority("root");
  const Testing::Certificate middle = Testing::Certificate::MakeAuthority("middle", &root);
  const std::vector<Testing::Certificate> chain = {middle.IssueServer("IP:127.0.0.1"), middle};
  const Testing::TempDir folder;
  const std::string caFile = folder / "ca.pem";
  const std::shared_ptr<GlobalOptions> options = std::make_shared<GlobalOptions>();
};

}  // namespace Http::Curl
