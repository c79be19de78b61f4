#include <fcntl.h>
#include <netinet/in.h>

#include <gmock/gmock.h>

#include "common/thread/event.h"
#include "host/platform/netbios.h"
#include "net/socket/tcp_socket.h"
#include "net/tls/key_probe.h"
#include "tests/support/capture.h"
#include "tests/support/net/test_server.h"

namespace Network {
namespace {

using testing::HasSubstr;

// The system resolver refuses an empty label without asking a server.
constexpr char kUnknownName[] = "net..bios";

std::string HostOf(const SocketAddress& address, std::size_t room = 1024) {
  std::vector<char> buffer(room);
  return SocketAddressToHost(address, buffer.data(), room, false) ? buffer.data() : "failed";
}

int PortOf(const SocketAddress& address) {
  return ntohs(reinterpret_cast<const sockaddr_in*>(address.Get())->sin_port);
}

class Resolution : public testing::Test {
 protected:
  ~Resolution() override { Host::SetNetbiosResolver({}); }

  std::vector<SocketAddress> addresses{1};
};

TEST_F(Resolution, FallsBackToNetbios) {
  Host::SetNetbiosResolver([](const std::string&) { return "10.1.2.3"; });
  for (const auto& [host, resolved] : {std::pair("::1", "::1"), {kUnknownName, "10.1.2.3"}}) {
    ASSERT_TRUE(ResolveHost(addresses, host, 0, SOCK_STREAM, 0, 445, false));
    ASSERT_EQ(addresses.size(), 1U);
    EXPECT_EQ(HostOf(addresses[0]), resolved);
    EXPECT_EQ(PortOf(addresses[0]), 445);
  }
  EXPECT_FALSE(ResolveHost(addresses, kUnknownName, 0, 0, 0, 0, /*noFallback=*/true));
  EXPECT_TRUE(addresses.empty());
  for (const char* host : {"", static_cast<const char*>(nullptr)}) {
    EXPECT_FALSE(ResolveHost(addresses, host, 0, 0, 0, 0, false));
  }
  Host::SetNetbiosResolver([](const std::string&) { return "255.255.255.255"; });
  EXPECT_FALSE(ResolveHost(addresses, kUnknownName, 0, 0, 0, 0, false));
}

TEST_F(Resolution, NeverCutsOrOverrunsALocalPath) {
  const std::string path(107, 'p');
  EXPECT_FALSE(ResolveHost(addresses, (path + 'p').c_str(), AF_UNIX, 0, 0, 0, false));
  ASSERT_TRUE(ResolveHost(addresses, path.c_str(), AF_UNIX, 0, 0, 0, false));
  SocketAddress& address = addresses.at(0);
  EXPECT_EQ(HostOf(address, 108), path);
  EXPECT_EQ(HostOf(address, 107), "failed");

  address.bytes[2] = '\0';
  address.length = 6;
  EXPECT_EQ(HostOf(address), "ppp");
}

TEST_F(Resolution, LeavesTheListAloneWhenItFailsOrTimesOut) {
  const Testing::LogCapture log;
  ASSERT_TRUE(ResolveHostWithTimeout(addresses, Common::kInfinite, "127.0.0.1", 0));
  EXPECT_FALSE(ResolveHostWithTimeout(addresses, Common::kInfinite, kUnknownName, 0));
  EXPECT_THAT(log.Text(), HasSubstr("DNS resolve failed"));

  const auto entered = std::make_shared<Common::Event>(true, false);
  const auto release = std::make_shared<Common::Event>(true, false);
  Host::SetNetbiosResolver([=](const std::string&) {
    entered->Set();
    release->Wait();
    return "10.1.2.3";
  });
  EXPECT_FALSE(ResolveHostWithTimeout(addresses, 10, kUnknownName, 0));
  entered->Wait();
  release->Set();
  EXPECT_THAT(log.Text(), HasSubstr("DNS resolve timed out"));
  EXPECT_EQ(HostOf(addresses.at(0)), "127.0.0.1");
}

TEST(TcpSocket, CarriesBytesAndSurvivesAClosedPeer) {
  Testing::LoopbackPort port;
  for (const std::uint32_t timeout : {0, 60'000}) {
    EXPECT_FALSE(TCPSocket("127.0.0.1", port.Number(), timeout).IsOpen());
  }
  port.Listen();
  for (const std::uint32_t timeout : {0, 60'000}) {
    TCPSocket client("localhost", port.Number(), timeout);
    ASSERT_TRUE(client.IsOpen());
    TCPSocket server(accept(port.GetDescriptor(), nullptr, nullptr));
    EXPECT_EQ(fcntl(client.GetDescriptor(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(fcntl(client.GetDescriptor(), F_GETFD), FD_CLOEXEC);
    EXPECT_TRUE(client.SetNoDelay(true) && client.EnableKeepAlive());

    EXPECT_TRUE(client.Send("ab", "", "cde"));
    std::string first(1, ' ');
    std::string second(3, ' ');
    EXPECT_EQ(server.Receive(first, second, false), 4U);
    EXPECT_EQ(first + '|' + second, "a|bcd");
    EXPECT_EQ(server.Receive(first, second, true), 1U);

    client.ShutdownWrite();
    EXPECT_EQ(server.Receive(first, second, false), 0U);
    EXPECT_FALSE(client.Send("x", "", ""));

    std::vector<std::uint8_t> information(3, 1);
    std::unique_ptr<SocketDescriptor> descriptor;
    const int number = client.GetDescriptor();
    client.Detach(information, descriptor);
    EXPECT_EQ(descriptor->GetSigned(), number);
    EXPECT_THAT(information, testing::ElementsAre(0));
    client.Detach(information, descriptor);
    EXPECT_FALSE(descriptor->IsValid());
    EXPECT_EQ(fcntl(number, F_GETFD), -1);
  }
}

TEST(KeyProbe, GivesUpOnASilentOrVanishingServer) {
  Testing::LoopbackPort port;
  port.Listen();
  {
    const std::jthread closer(
        [&] { Socket(accept(port.GetDescriptor(), nullptr, nullptr)).Close(); });
    EXPECT_EQ(ProbePublicKeys("127.0.0.1", port.Number(), std::chrono::hours(1)), "");
  }
  EXPECT_EQ(ProbePublicKeys("127.0.0.1", port.Number(), std::chrono::milliseconds(50)), "");
}

}  // namespace
}  // namespace Network
