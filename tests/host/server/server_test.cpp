#include "host/server/server.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <semaphore>
#include <thread>

#include <gmock/gmock.h>
#include <re2/re2.h>

#include "common/errors.h"
#include "host/server/request.h"
#include "http/register_handler.h"
#include "tests/support/errors.h"

namespace Host {
namespace {

using testing::EndsWith;

class Client {
 public:
  // A receive buffer of `receiveBytes`, when it is not 0, keeps the server's answer waiting.
  Client(const std::string& endpoint, std::string_view request, int receiveBytes = 0)
      : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    if (receiveBytes != 0) {
      setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes);
    }
    const sockaddr_in address{AF_INET,
                              htons(std::stoi(endpoint.substr(endpoint.find(':') + 1))),
                              {htonl(INADDR_LOOPBACK)},
                              {}};
    EXPECT_EQ(connect(socket_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
              0);
    EXPECT_EQ(send(socket_.Get(), request.data(), request.size(), 0), std::ssize(request));
  }

  std::string ReadUntilClosed() {
    std::string text;
    char part[4096];
    for (ssize_t count; (count = recv(socket_.Get(), part, sizeof part, 0)) > 0;)
      text.append(part, count);
    return text;
  }

  // Until the end of the first answer's header.
  std::string ReadHeader() {
    std::string text;
    for (char c; !text.ends_with("\r\n\r\n") && recv(socket_.Get(), &c, 1, 0) == 1;) text += c;
    return text;
  }

  // True while the server has not closed the connection; sends one byte more.
  bool Trickle() {
    char c;
    return recv(socket_.Get(), &c, 1, MSG_DONTWAIT) != 0 &&
           send(socket_.Get(), "x", 1, MSG_NOSIGNAL) == 1;
  }

  // Of a connection that stays open.
  std::string ReadUntil(std::string_view end) {
    std::string text;
    for (char c; !text.ends_with(end) && recv(socket_.Get(), &c, 1, 0) == 1;) text += c;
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

// Routes are ruled out by a quick look before their expressions are tried, which must never change
// the winner.
TEST_F(HttpServer, EachPathGoesToTheFirstExpressionThatMatchesIt) {
  const char* const kExpressions[] = {
      "/api/zqm/file_system?$",
      "/api/zqm/registration/?$",
      "(/x|/api)/zqm/b",
      "[/a-c]+z",
      "(?i)/API/Case",
      "/api/.*/tail$",
      "\xFF+/x",
      "/api/zqm/plans/([^/]*)$",
      ".*/any",
  };
  for (const char* expression : kExpressions) {
    Route(expression, [expression](const Http::Uri& uri) {
      return std::string(expression) + ' ' + uri.GetPath().capture;
    });
  }
  const char* const kPaths[] = {
      "/api/zqm/file_syste",
      "/api/zqm/file_system",
      "/api/zqm/file_systemm",
      "/api/zqm/registration",
      "/api/zqm/registration/",
      "/x/zqm/b",
      "/api/zqm/b",
      "/abcz",
      "/api/case",
      "/API/CASE",
      "/api/a/b/tail",
      "\xFF\xFF/x",
      "/api/zqm/plans/7",
      "/api/zqm/plans/",
      "/api/zqm/plans/7/8",
      "/any",
      "/api/zqm/b/any",
  };
  const RE2::Options latin1(RE2::Latin1);
  for (const char* path : kPaths) {
    const auto winner = std::ranges::find_if(kExpressions, [&](const char* expression) {
      return RE2::FullMatch(path, RE2(expression, latin1));
    });
    std::string capture;
    if (winner != std::end(kExpressions)) RE2::FullMatch(path, RE2(*winner, latin1), &capture);
    const Reply reply = router_.Dispatch(MakeRequest(Http::Method::Get, path));
    EXPECT_EQ(reply.body, winner != std::end(kExpressions) ? *winner + (' ' + capture) : "")
        << path;
  }
}

TEST_F(HttpServer, HandlersWorkOnABoundedNumberOfRequestsAndAnswerAllAtShutdown) {
  constexpr int kHandlers = 4;
  constexpr int kBlocked = 3 * kHandlers;
  std::atomic<int> running = 0;
  std::counting_semaphore<> released(0);
  Route("/block", [&](const Http::Uri&) {
    ++running;
    released.acquire();
    --running;
    return "late";
  });
  Route("/quick", [](const Http::Uri&) { return "quick"; });

  std::vector<Client> blocked;
  {
    const Server server(std::move(listener_), router_, {.handlers = kHandlers});
    // Neither a client that has yet to finish its request nor one that waits after an answer
    // holds a handler.
    const Client slow(endpoint_, "GET /qu");
    std::vector<Client> idle;
    for (int i = 0; i < 2 * kHandlers; ++i) {
      idle.emplace_back(endpoint_, "GET /quick HTTP/1.1\r\n\r\n");
      EXPECT_THAT(idle.back().ReadUntil("quick"), EndsWith("quick"));
    }
    for (int i = 0; i < kBlocked; ++i) {
      blocked.emplace_back(endpoint_, "GET /block HTTP/1.1\r\nConnection: close\r\n\r\n");
    }
    while (running < kHandlers) std::this_thread::yield();
    // Without the bound the others would come in meanwhile; with it, no wait could be too short.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(running, kHandlers);
    Client waiting(endpoint_, "GET /quick HTTP/1.0\r\n\r\n");
    released.release(kBlocked);
    EXPECT_THAT(waiting.ReadUntilClosed(), EndsWith("quick"));
  }
  for (Client& client : blocked) EXPECT_THAT(client.ReadUntilClosed(), EndsWith("late"));
}

TEST_F(HttpServer, AnAnswerUnderWayIsSentWholeAtShutdown) {
  const std::string large(4 << 20, 'x');
  std::latch entered(1);
  std::latch released(1);
  Route("/large", [&](const Http::Uri&) {
    entered.count_down();
    released.wait();
    return large;
  });
  Route("/quick", [](const Http::Uri&) { return "quick"; });

  auto server = std::make_unique<Server>(std::move(listener_), router_);
  // Answered once, this connection then idles until the server stops, which ends it.
  Client idle(endpoint_, "GET /quick HTTP/1.1\r\n\r\n");
  EXPECT_THAT(idle.ReadHeader(), testing::HasSubstr("keep-alive"));
  Client reader(endpoint_, "GET /large HTTP/1.0\r\n\r\n", 4096);
  entered.wait();
  released.count_down();
  std::jthread stopping([&server] { server.reset(); });
  EXPECT_EQ(idle.ReadUntilClosed(), "quick");
  const std::string answer = reader.ReadUntilClosed();
  EXPECT_TRUE(answer.ends_with("\r\n\r\n" + large)) << answer.size() << " bytes arrived";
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

// Each read waits only as long as the request has left, however often bytes arrive.
TEST_F(HttpServer, AClientThatTricklesItsRequestIsClosedAtTheDeadline) {
  const Server server(std::move(listener_), router_, {.patience = std::chrono::milliseconds(100)});
  Client client(endpoint_, "GET /");
  int sent = 0;
  for (; sent < 100 && client.Trickle(); ++sent) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_LT(sent, 100);
}

TEST_F(HttpServer, IdleAndStalledConnectionsAreClosed) {
  const Server server(std::move(listener_), router_, {.patience = std::chrono::milliseconds(20)});
  for (const char* sent : {"", "GET / HT", "PUT / HTTP/1.1\r\nContent-Length: 9\r\n\r\npart"}) {
    EXPECT_EQ(Client(endpoint_, sent).ReadUntilClosed(), "");
  }
}

}  // namespace
}  // namespace Host
