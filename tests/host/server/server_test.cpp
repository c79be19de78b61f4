#include "host/server/server.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <latch>

#include <gmock/gmock.h>

#include "common/errors.h"
#include "host/server/request.h"
#include "http/register_handler.h"
#include "tests/support/errors.h"

namespace Host {
namespace {

using testing::EndsWith;

class Client {
 public:
  Client(const std::string& endpoint, std::string_view request)
      : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    const sockaddr_in address{AF_INET,
                              htons(std::stoi(endpoint.substr(endpoint.find(':') + 1))),
                              {htonl(INADDR_LOOPBACK)}};
    EXPECT_EQ(connect(socket_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
              0);
    EXPECT_EQ(send(socket_.Get(), request.data(), request.size(), 0), std::ssize(request));
  }

  std::string ReadUntilClosed() {
    std::string text;
    for (char c; recv(socket_.Get(), &c, 1, 0) == 1;) text += c;
    return text;
  }

 private:
  Common::FileDescriptor socket_;
};

class HttpServer : public testing::Test {
 protected:
  void Route(const char* expression, std::function<std::string(const Http::Uri&)> answer) {
    const auto function = [answer](std::unique_ptr<Http::Request> request,
                                   const Runtime::ServiceHolder&) {
      return Http::MakeTextResponse(200, answer(request->GetUri()));
    };
    router_.Register({expression, Http::Method::Get}, 0,
                     std::make_unique<Http::SyncFunctionRequestHandler>(
                         function, Runtime::ServiceHolder(nullptr), Http::Callers::Any));
  }

  Router router_;
  Listener listener_{"127.0.0.1:0"};
  const std::string endpoint_ = listener_.Endpoint();
};

TEST_F(HttpServer, TheFirstRouteThatMatchesTheWholePathAnswers) {
  Route("/a/current", [](const Http::Uri&) { return "first"; });
  Route("/a/([^/]*)$", [](const Http::Uri& uri) {
    std::string value = "none";
    uri.GetQueryObject().Get("q", value);
    return uri.GetPath().capture + ' ' + value;
  });
  const std::pair<const char*, const char*> cases[] = {
      {"/a/current?x=/y", "first"},
      {"/a/currently", "currently none"},
      {"/a/%5Bx%2Fy%5d+%zz%4?qq=1&q=%2F=+&q=2", "[x/y]+%zz%4 %2F=+"},
      {"/a/\xFF?q", "\xFF "},
      {"/a/b/c", nullptr},
      {"/x/a/current", nullptr},
  };
  for (const auto& [target, body] : cases) {
    const Reply reply = router_.Dispatch(MakeRequest(Http::Method::Get, target));
    EXPECT_EQ(reply.status, body != nullptr ? 200 : 404) << target;
    EXPECT_EQ(reply.body, Common::ViewOf(body));
  }
  EXPECT_EQ(router_.Dispatch(MakeRequest(Http::Method::Put, "/a/current")).status, 404);
  EXPECT_ERROR(Route("(", nullptr), Common::kOperationFailed);
}

TEST_F(HttpServer, BlockedHandlersHoldUpNobodyAndAreAnsweredAtShutdown) {
  constexpr int kBlocked = 40;
  std::latch entered(kBlocked);
  std::latch released(1);
  Route("/block", [&](const Http::Uri&) {
    entered.count_down();
    released.wait();
    return "late";
  });
  Route("/quick", [](const Http::Uri&) { return "quick"; });

  std::vector<Client> blocked;
  {
    const Server server(std::move(listener_), router_);
    const Client slow(endpoint_, "GET /qu");
    for (int i = 0; i < kBlocked; ++i)
      blocked.emplace_back(endpoint_, "GET /block HTTP/1.1\r\n\r\n");
    entered.wait();
    EXPECT_THAT(Client(endpoint_, "GET /quick HTTP/1.0\r\n\r\n").ReadUntilClosed(),
                EndsWith("quick"));
    released.count_down();
  }
  for (Client& client : blocked) EXPECT_THAT(client.ReadUntilClosed(), EndsWith("late"));
}

TEST_F(HttpServer, BodiesOfAnySizeArriveWholeAfterTheirLength) {
  Route("/sized/([0-9]+)$", [](const Http::Uri& uri) {
    const std::size_t size = std::stoul(uri.GetPath().capture);
    std::string body;
    for (std::size_t i = 0; i < size; ++i) body += static_cast<char>('a' + i % 26);
    return body;
  });
  const Server server(std::move(listener_), router_);
  for (const std::size_t size : {0, 5, 64 * 1024, 64 * 1024 + 1, 300'000}) {
    SCOPED_TRACE(size);
    const std::string target = "/sized/" + std::to_string(size);
    const std::string answer =
        Client(endpoint_, "GET " + target + " HTTP/1.0\r\n\r\n").ReadUntilClosed();
    const std::size_t head = answer.find("\r\n\r\n") + 4;
    EXPECT_THAT(answer.substr(0, head),
                testing::HasSubstr("Content-Length: " + std::to_string(size) + "\r\n"));
    ASSERT_EQ(answer.size() - head, size);
    for (std::size_t i = 0; i < size; ++i) {
      ASSERT_EQ(answer[head + i], static_cast<char>('a' + i % 26)) << i;
    }
  }
}

TEST_F(HttpServer, IdleAndStalledConnectionsAreClosed) {
  const Server server(std::move(listener_), router_, {.patience = std::chrono::milliseconds(20)});
  for (const char* sent : {"", "GET / HT", "PUT / HTTP/1.1\r\nContent-Length: 9\r\n\r\npart"}) {
    EXPECT_EQ(Client(endpoint_, sent).ReadUntilClosed(), "");
  }
}

}  // namespace
}  // namespace Host
