#include "host/server/server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <latch>
#include <optional>
#include <semaphore>
#include <thread>

#include <gmock/gmock.h>
#include <re2/re2.h>

#include "common/diagnostics/log.h"
#include "common/errors.h"
#include "host/server/request.h"
#include "host/server/shares.h"
#include "http/access/link_constraints.h"
#include "http/error_response.h"
#include "http/register_handler.h"
#include "tests/host/server/system_calls.h"
#include "tests/support/capture.h"
#include "tests/support/errors.h"
#include "tests/support/wait.h"

namespace Host {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Accepts the one token "good".
class OneTokenValidator final : public Http::IdpToken::Validator {
 public:
  void Validate(const std::string& token) const override { ValidateAndQueryToken(token); }
  void ValidateAndQueryClaims(const std::string&, Json::Value&) const override {
    throw Common::Error(Common::kOperationFailed);
  }
  std::unique_ptr<Network::JWT::Token> ValidateAndQueryToken(
      const std::string& token) const override {
    if (token != "good") throw Common::Error(Common::kOperationFailed, u"Not this token.");
    auto result = std::make_unique<Network::JWT::Token>();
    result->scope.push_back({.rn = u"", .role = u"agent"});
    return result;
  }
};

// Accepts the one token "good", until `end`.
std::optional<Deadline> GoodTokenUntil(const Http::Headers& headers, Deadline end) {
  std::string value;
  if (!headers.Get(Http::kAuthorizationHeader, value) || value != "Bearer good") return {};
  return end;
}

std::optional<Deadline> HoldsGoodToken(const Http::Headers& headers) {
  return GoodTokenUntil(headers, Deadline::max());
}

// Each read gives up after it, so that a server that never answers fails the test rather than
// holding it up.
constexpr timeval kReceiveWait{.tv_sec = 10, .tv_usec = 0};

class Client {
 public:
  // A receive buffer of `receiveBytes`, when it is not 0, keeps the server's answer waiting.
  Client(const std::string& endpoint, std::string_view request, int receiveBytes = 0)
      : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVTIMEO, &kReceiveWait, sizeof kReceiveWait);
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

  // Its end of a connection made already.
  explicit Client(Common::FileDescriptor socket) : socket_(std::move(socket)) {
    setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVTIMEO, &kReceiveWait, sizeof kReceiveWait);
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

  // True when the server ends the connection, with nothing more sent, before its own patience
  // would; the wait only ends one that has gone wrong.
  bool IsClosedByServer() {
    pollfd readable{socket_.Get(), POLLIN, 0};
    char c;
    return poll(&readable, 1, /*timeout=*/10'000) == 1 && recv(socket_.Get(), &c, 1, 0) <= 0;
  }

  // True when the server has ended the connection and nothing of it is left to read. Does not
  // wait.
  bool HasEnded() const {
    const ssize_t count = Peek();
    return count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

  // True when a part of an answer has come and is still to be read. Does not wait.
  bool HasAnswer() const { return Peek() > 0; }

  // As a client that has nothing more to send.
  void EndSending() { EXPECT_EQ(shutdown(socket_.Get(), SHUT_WR), 0); }

  void Send(std::string_view bytes) {
    EXPECT_EQ(send(socket_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), std::ssize(bytes));
  }

  // Of a connection that stays open.
  std::string ReadUntil(std::string_view end) {
    std::string text;
    for (char c; !text.ends_with(end) && recv(socket_.Get(), &c, 1, 0) == 1;) text += c;
    return text;
  }

 private:
  ssize_t Peek() const {
    char c;
    return recv(socket_.Get(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
  }

  Common::FileDescriptor socket_;
};

// Opens newcomers with `request` until the server lets one in, as it shows by answering it or,
// when `closed` is given, by closing that connection. Each newcomer that finds no connection that
// may be closed is closed at once. The newcomer let in stays open.
testing::AssertionResult IsLetIn(const std::string& endpoint, std::string_view request,
                                 std::optional<Client>& newcomer, const Client* closed = nullptr) {
  return Testing::WaitUntil("a newcomer let in", [&] {
    if ((closed != nullptr && closed->HasEnded()) || (newcomer && newcomer->HasAnswer())) {
      return true;
    }
    if (!newcomer || newcomer->HasEnded()) newcomer.emplace(endpoint, request);
    return false;
  });
}

// The requests of the body budget's tests, to "/size", which RouteReadingBody answers with the
// size of the body that it read.
const std::string kStrangerPut = "PUT /size HTTP/1.1\r\n";
const std::string kHolderPut = kStrangerPut + "Authorization: Bearer good\r\n";
const std::string kInvited = "Expect: 100-continue\r\n\r\n";
const std::string kInvitation = "HTTP/1.1 100 Continue\r\n\r\n";
std::string Length(int bytes) { return "Content-Length: " + std::to_string(bytes) + "\r\n"; }
// The end of the answer to a body of `bytes`.
std::string SizeAnswer(int bytes) { return "\r\n\r\n" + std::to_string(bytes); }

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

  // A route that answers with the body's size, once `entered` lets it go on.
  void RouteReadingBody(
      Http::Method method, const char* expression, std::function<void()> entered = [] {}) {
    const auto function = [entered](std::unique_ptr<Http::Request> request,
                                    const Runtime::ServiceHolder&) {
      entered();
      return Http::MakeTextResponse(200, std::to_string(Http::ViewBody(request->GetBody()).size()));
    };
    router_.Register({expression, method}, 0,
                     std::make_unique<Http::SyncFunctionRequestHandler>(
                         function, Runtime::ServiceHolder(nullptr), Http::Callers::Any));
  }

  // "/block" answers "late" once `released_` lets it; "/quick" answers "quick" at once. A handler
  // that is never let go gives up after the deadline of an event, so that a failed test still ends.
  void RouteBlockedAndQuick() {
    Route("/block", [this](const Http::Uri&) {
      ++running_;
      const bool released = released_.try_acquire_for(Testing::kEventDeadline);
      --running_;
      return released ? "late" : "never let go";
    });
    Route("/quick", [](const Http::Uri&) { return "quick"; });
  }

  // A client whose request waits for its body, which the server has invited.
  Client Invited(const std::string& head) const {
    Client client(endpoint_, head + kInvited);
    EXPECT_EQ(client.ReadUntil("\r\n\r\n"), kInvitation);
    return client;
  }

  // As Invited, with `part` of the body sent, once the connection's thread waits for the rest: only
  // then may a stranger's be closed, as its thread is at work on it between two reads.
  Client AwaitingItsBody(const std::string& head, std::string_view part = {}) const {
    const ReadWatch watch(ReadWatch::kNextAccepted);
    Client client = Invited(head);
    if (!part.empty()) client.Send(part);
    // A look and a read for the head, the read that brings the part, and the read of the rest.
    const int reads = part.empty() ? 3 : 4;
    if (!Testing::WaitUntil("the rest of the body awaited",
                            [&] { return watch.Begun() >= reads; })) {
      throw Testing::DeadlinePassed("the rest of the body awaited");
    }
    return client;
  }

  // "/quick" as above, and "PUT /held", which answers with the size of its body or, once its read
  // has failed, counts it in `failedReads_` and holds its thread until `released_` lets it go.
  void RouteQuickAndHeldAfterAFailedRead();

  std::atomic<int> running_ = 0;
  std::atomic<int> failedReads_ = 0;
  std::counting_semaphore<> released_{0};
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
      // A route whose id is empty is no route.
      {"/a/", nullptr},
      {"/a/?q=1", nullptr},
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
      "/api/zqm/plans/(x?)",
      ".*/any",
      "/api/zqm/plans/",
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
      "/api/zqm/plans/x",
      "/any",
      "/api/zqm/b/any",
  };
  const RE2::Options latin1(RE2::Latin1);
  for (const char* path : kPaths) {
    // An expression with a capture takes only the paths that give it a text.
    std::string capture;
    const auto winner = std::ranges::find_if(kExpressions, [&](const char* expression) {
      const RE2 matcher(expression, latin1);
      return matcher.NumberOfCapturingGroups() == 0
                 ? RE2::FullMatch(path, matcher)
                 : RE2::FullMatch(path, matcher, &capture) && !capture.empty();
    });
    if (winner == std::end(kExpressions)) capture.clear();
    const Reply reply = router_.Dispatch(MakeRequest(Http::Method::Get, path));
    EXPECT_EQ(reply.body, winner != std::end(kExpressions) ? *winner + (' ' + capture) : "")
        << path;
  }
}

TEST_F(HttpServer, HandlersWorkOnABoundedNumberOfRequestsAndAnswerAllAtShutdown) {
  constexpr int kHandlers = 4;
  constexpr int kBlocked = 3 * kHandlers;
  RouteBlockedAndQuick();

  std::vector<Client> blocked;
  {
    // Every request counts as a token holder's, as without a check; the count of those judged
    // tells when a request has been read and waits for its handler.
    std::atomic<int> judged = 0;
    const Server server(std::move(listener_), router_, {.handlers = kHandlers},
                        [&judged](const Http::Headers&) {
                          ++judged;
                          return std::optional(Deadline::max());
                        });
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
    ASSERT_TRUE(Testing::WaitUntil("every handler running", [&] { return running_ >= kHandlers; }));
    // The shutdown answers the requests that wait for a handler, not those that no thread has read.
    ASSERT_TRUE(Testing::WaitUntil("every blocked request waiting for a handler",
                                   [&] { return judged >= 2 * kHandlers + kBlocked; }));
    // Without the bound the others would come in meanwhile; with it, no wait could be too short.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(running_, kHandlers);
    Client waiting(endpoint_, "GET /quick HTTP/1.0\r\n\r\n");
    released_.release(kBlocked);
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
  EXPECT_TRUE(Testing::WaitUntil("the large answer's handler", [&] { return entered.try_wait(); }));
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
  RouteReadingBody(Http::Method::Put, "/");
  const Server server(std::move(listener_), router_, {.patience = std::chrono::milliseconds(20)});
  for (const char* sent : {"", "GET / HT", "PUT / HTTP/1.1\r\nContent-Length: 9\r\n\r\npart"}) {
    EXPECT_EQ(Client(endpoint_, sent).ReadUntilClosed(), "");
  }
}

// The body of each request is announced but never sent: only a request that is judged on its head
// is answered.
std::atomic<int> calls = 0;

std::unique_ptr<Http::Response> Count(std::unique_ptr<Http::Request>,
                                      const Runtime::ServiceHolder&) {
  ++calls;
  return Http::MakeTextResponse(200, "called");
}

TEST_F(HttpServer, ARequestRefusedOnItsHeadIsAnsweredBeforeItsBodyIsRead) {
  const Runtime::ServiceHolder services(nullptr);
  Http::Register(router_, services, {"/token", Http::Method::Post}, Count,
                 Http::MakeLinkConstraints(std::make_shared<OneTokenValidator>(), {Http::kAgent}),
                 Http::Callers::LocalOnly);
  Http::Register(router_, services, {"/free", Http::Method::Post}, Count, Http::Callers::LocalOnly);
  const Server server(std::move(listener_), router_);
  const std::string body = "Content-Length: 1048576\r\nExpect: 100-continue\r\n\r\n";
  const std::pair<std::string, const char*> cases[] = {
      {"POST /token HTTP/1.1\r\n", "401"},
      {"POST /token HTTP/1.1\r\nAuthorization: Bearer bad\r\n", "401"},
      {"POST /token HTTP/1.1\r\nAuthorization: Bearer good\r\nX-Remote-IP: 127.0.0.1\r\n", ""},
      {"POST /free HTTP/1.1\r\nOrigin: https://attacker.example\r\n", "403"},
      {"POST /free HTTP/1.1\r\nHost: attacker.example\r\n", "403"},
      {"POST /nowhere HTTP/1.1\r\n", "404"},
  };
  for (const auto& [head, status] : cases) {
    SCOPED_TRACE(head);
    Client client(endpoint_, head + body);
    if (*status == '\0') continue;
    const std::string answer = client.ReadHeader();
    EXPECT_THAT(answer, StartsWith(std::string("HTTP/1.1 ") + status));
    EXPECT_THAT(answer, HasSubstr("Connection: close"));
  }
  EXPECT_EQ(calls, 0);
}

// A handler that fails its own work, as a registration that its server refuses: 403 with an error
// document, and a line longer than what a refused token's record leaves of a budget.
const std::string kRefusedByItsServer = "its server refused the login " + std::string(1024, '.');

std::unique_ptr<Http::Response> RefusedByItsServer(std::unique_ptr<Http::Request>,
                                                   const Runtime::ServiceHolder&) {
  ZQM_LOG(Common::kLogError, "test", "%s", kRefusedByItsServer.c_str());
  return Http::MakeErrorResponseWithStatus(Http::Status::kForbidden,
                                           Common::Error(Common::kOperationFailed));
}

// A request refused for each fault of its token, one at a time and a second apart, logs its lines
// whole, the header masked; one closed while its body arrives is refused too, and once the budget
// of the refused is spent, its lines are counted whole, while a token holder's are written whole,
// and so are those of one that a handler refuses on its own work.
TEST_F(HttpServer, ARefusedRequestLogsItsLinesWholeWhileTheBudgetHoldsThem) {
  Http::Register(router_, Runtime::ServiceHolder(nullptr), {"/server", Http::Method::Get},
                 RefusedByItsServer, Http::Callers::Any);
  Http::Register(router_, Runtime::ServiceHolder(nullptr), {"/token", Http::Method::Get}, Count,
                 Http::MakeLinkConstraints(std::make_shared<OneTokenValidator>(), {Http::kAgent}),
                 Http::Callers::Any);
  RouteReadingBody(Http::Method::Put, "/size");
  constexpr int kBodies = 20;  // What the bodies without a token may hold.
  const Server server(std::move(listener_), router_, {.tokenFreeBodyBudget = kBodies},
                      HoldsGoodToken);
  const Testing::LogCapture log(Common::kLogInfo);
  Testing::LogClock clock;
  const std::string refused =
      "rest_api: [0-9]+: Error 0x[0-9a-f]+: Sync Constraints Request \\| Cause 0x[0-9a-f]+: "
      "Request not allowed: ";
  const std::string badFormat =
      "rest_api: [0-9]+: Invalid token header format Authorization : <[0-9]+ bytes hidden>\\.\n";
  const std::pair<const char*, std::string> faults[] = {
      {"", refused + "Authorization header not found\\.\n"},
      {"Authorization: Basic secret-one\r\n",
       badFormat + refused + "Invalid token header format\\.\n"},
      {"Authorization: Bearer\tsecret-two\r\n",
       badFormat + refused + "Invalid token header format\\.\n"},
      {"Authorization: Bearer secret-three\r\n",
       "rest_api: [0-9]+: Error 0x[0-9a-f]+: Link Constraints \\| Cause 0x[0-9a-f]+: Not this "
       "token\\.\n" +
           refused + "Not this token\\.\\.\n"},
  };
  for (const auto& [header, lines] : faults) {
    SCOPED_TRACE(header);
    const std::size_t before = log.Text().size();
    const std::string request =
        std::string("GET /token HTTP/1.1\r\nConnection: close\r\n") + header;
    EXPECT_THAT(Client(endpoint_, request + "\r\n").ReadUntilClosed(), StartsWith("HTTP/1.1 401"));
    // Each line of the chain whole, as a token holder's would be.
    const std::string text = log.Text().substr(before);
    std::string heads;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start) + 1;
      const std::string line = text.substr(start, end - start);
      if (line.starts_with("| Cause ")) {
        heads.back() = ' ';
        heads += line;
      } else if (!line.starts_with("|")) {
        heads += line;
      }
      start = end;
    }
    EXPECT_THAT(heads, testing::MatchesRegex(lines));
    EXPECT_THAT(text, Not(HasSubstr("secret")));
    clock.Advance(std::chrono::seconds(1));
  }

  const auto closeWhileItsBodyArrives = [this](const std::string& head) {
    Client client(endpoint_, head + Length(10) + kInvited);
    EXPECT_EQ(client.ReadUntil("\r\n\r\n"), kInvitation);
    client.Send("x");
  };
  const std::string failed = "the request's body could not be read\n";
  const auto written = [&] {
    std::size_t count = 0;
    for (std::size_t at = log.Text().find(failed); at != std::string::npos;
         at = log.Text().find(failed, at + 1)) {
      ++count;
    }
    return count;
  };
  const auto logged = [&](std::size_t times) {
    return Testing::WaitUntil(failed, [&] { return written() == times; });
  };
  closeWhileItsBodyArrives(kStrangerPut);
  ASSERT_TRUE(logged(1));
  // The budget of the refused spent, a stranger's refusal is counted, a token holder's written.
  const std::string noToken = "GET /token HTTP/1.1\r\nConnection: close\r\n\r\n";
  int spent = 0;
  for (; log.Text().find("host: held back ") == std::string::npos; ++spent) {
    ASSERT_LT(spent, 1000);
    EXPECT_THAT(Client(endpoint_, noToken).ReadUntilClosed(), StartsWith("HTTP/1.1 401"));
  }
  EXPECT_GT(spent, 1);
  EXPECT_THAT(
      Client(endpoint_, "GET /server HTTP/1.1\r\nConnection: close\r\n\r\n").ReadUntilClosed(),
      StartsWith("HTTP/1.1 403"));
  EXPECT_THAT(log.Text(), HasSubstr("\ntest: " + kRefusedByItsServer + "\n"));
  {
    // One whose body the host refuses to read, while another's holds the budget of the bodies, is
    // refused too, though the served budget holds it: counted by the time its answer comes.
    ReadWatch watch(ReadWatch::kNextAccepted);
    watch.HoldClose();
    std::optional<Client> holding(Invited(kStrangerPut + Length(kBodies)));
    EXPECT_THAT(Client(endpoint_, kStrangerPut + Length(1) + "\r\n").ReadUntilClosed(),
                StartsWith("HTTP/1.1 503"));
    EXPECT_EQ(written(), 1);
    // The record of the one that held the budget, whose read fails once it is closed, is settled
    // before its socket closes: the last counted is the next refusal's, whose gist comes below.
    holding.reset();
    ASSERT_TRUE(
        Testing::WaitUntil("the holding connection's close", [&] { return watch.IsHolding(); }));
  }
  closeWhileItsBodyArrives(kHolderPut);
  ASSERT_TRUE(logged(2));
  // A second later, the refusals held back meanwhile are counted in a line before the next one's.
  EXPECT_THAT(Client(endpoint_, noToken).ReadUntilClosed(), StartsWith("HTTP/1.1 401"));
  clock.Advance(std::chrono::seconds(1));
  const std::size_t before = log.Text().size();
  EXPECT_THAT(Client(endpoint_, noToken).ReadUntilClosed(), StartsWith("HTTP/1.1 401"));
  EXPECT_THAT(log.Text().substr(before),
              testing::MatchesRegex("host: held back [0-9]+ lines of [0-9]+ requests without an "
                                    "accepted token since the last such line: rest_api: [^\n]*"
                                    "Request not allowed: Authorization header not found\\.\n.*"));
}

// The invitation to send the body comes when the body is first asked for.
TEST_F(HttpServer, ABodyIsReadWhenAskedForAndHoldsNoPlaceWhileItArrives) {
  RouteReadingBody(Http::Method::Put, "/size");
  Route("/quick", [](const Http::Uri&) { return "quick"; });
  const Server server(std::move(listener_), router_, {.handlers = 1});
  Client sending(endpoint_,
                 "PUT /size HTTP/1.1\r\nContent-Length: 10\r\nExpect: 100-continue\r\n\r\n");
  EXPECT_EQ(sending.ReadUntil("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
  EXPECT_THAT(Client(endpoint_, "GET /quick HTTP/1.0\r\n\r\n").ReadUntilClosed(),
              EndsWith("quick"));
  sending.Send("0123456789");
  const std::string answer = sending.ReadUntil("10");
  EXPECT_THAT(answer, HasSubstr("keep-alive"));
  EXPECT_THAT(answer, EndsWith("\r\n\r\n10"));
}

TEST_F(HttpServer, ABodyBeyondTheBudgetOfAllBodiesIsRefusedUnread) {
  RouteReadingBody(Http::Method::Put, "/size");
  const Server server(std::move(listener_), router_, {.bodyBudget = 100});
  const auto put = [](int bytes) { return kStrangerPut + Length(bytes) + "\r\n"; };
  // The invitation comes once the body has its share, which leaves 20 bytes for others.
  Client pending = Invited(kStrangerPut + Length(80));
  for (const int bytes : {21, 200}) {
    EXPECT_THAT(Client(endpoint_, put(bytes)).ReadUntilClosed(), StartsWith("HTTP/1.1 503"));
  }
  Client fitting(endpoint_, put(20) + std::string(20, 'x'));
  EXPECT_THAT(fitting.ReadUntil(SizeAnswer(20)), EndsWith(SizeAnswer(20)));
  pending.Send(std::string(80, 'x'));
  EXPECT_THAT(pending.ReadUntil(SizeAnswer(80)), EndsWith(SizeAnswer(80)));
  // The shares are given back; a body of the whole budget, or more, may then be had alone.
  for (const int bytes : {100, 150}) {
    Client whole(endpoint_, put(bytes) + std::string(bytes, 'x'));
    EXPECT_THAT(whole.ReadUntil(SizeAnswer(bytes)), EndsWith(SizeAnswer(bytes)));
  }
}

TEST_F(HttpServer, RequestsWithoutATokenHoldAtMostTheirShareOfThePlaces) {
  RouteBlockedAndQuick();
  const Server server(std::move(listener_), router_, {.handlers = 2, .tokenFreeHandlers = 1},
                      HoldsGoodToken);
  std::vector<Client> blocked;
  for (const char* authorization : {"", "Authorization: Bearer bad\r\n", "Authorization: good\r\n",
                                    "Authorization: Bearer good2\r\n"}) {
    for (int i = 0; i < 2; ++i) {
      blocked.emplace_back(endpoint_, std::string("GET /block HTTP/1.1\r\n") + authorization +
                                          "Connection: close\r\n\r\n");
    }
  }
  ASSERT_TRUE(Testing::WaitUntil("a handler running", [&] { return running_ >= 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(running_, 1);
  // One connection's requests are judged one by one, also after its token was accepted once.
  Client holder(endpoint_,
                "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n"
                "GET /block HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n"
                "GET /quick HTTP/1.1\r\nAuthorization: Bearer bad\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));
  ASSERT_TRUE(
      Testing::WaitUntil("the token holder's handler running", [&] { return running_ >= 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(running_, 2);
  released_.release(static_cast<std::ptrdiff_t>(blocked.size()) + 1);
  EXPECT_THAT(holder.ReadUntilClosed(), EndsWith("quick"));
  for (Client& client : blocked) EXPECT_THAT(client.ReadUntilClosed(), EndsWith("late"));
}

// The host's own figures: 8 requests handled at once, and of them 2 without a token.
TEST_F(HttpServer, ByDefaultEightRequestsAreHandledAtOnceAndOfThemTwoWithoutAToken) {
  RouteBlockedAndQuick();
  const Server server(std::move(listener_), router_, {}, HoldsGoodToken);
  std::vector<Client> blocked;
  const auto block = [&](int count, const char* authorization) {
    for (int i = 0; i < count; ++i) {
      blocked.emplace_back(endpoint_, std::string("GET /block HTTP/1.1\r\n") + authorization +
                                          "Connection: close\r\n\r\n");
    }
  };
  block(3, "");
  ASSERT_TRUE(Testing::WaitUntil("two handlers running", [&] { return running_ >= 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(running_, 2);
  block(7, "Authorization: Bearer good\r\n");
  ASSERT_TRUE(Testing::WaitUntil("eight handlers running", [&] { return running_ >= 8; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(running_, 8);
  released_.release(static_cast<std::ptrdiff_t>(blocked.size()));
  for (Client& client : blocked) EXPECT_THAT(client.ReadUntilClosed(), EndsWith("late"));
}

TEST_F(HttpServer, RequestsWithoutATokenHoldAtMostTheirPartOfTheBodyBudget) {
  RouteReadingBody(Http::Method::Put, "/size");
  const Server server(std::move(listener_), router_,
                      {.bodyBytes = 40, .bodyBudget = 100, .tokenFreeBodyBudget = 40},
                      HoldsGoodToken);
  const std::string chunked = "Transfer-Encoding: chunked\r\n";

  Client stranger = Invited(kStrangerPut + Length(40));
  for (const std::string& head : {kStrangerPut + Length(1), kStrangerPut + chunked}) {
    EXPECT_THAT(Client(endpoint_, head + "\r\n").ReadUntilClosed(), StartsWith("HTTP/1.1 503"))
        << head;
  }
  // A chunked body counts as one of the largest, which leaves 20 bytes.
  Client holderChunked = Invited(kHolderPut + chunked);
  EXPECT_THAT(Client(endpoint_, kHolderPut + Length(21) + "\r\n").ReadUntilClosed(),
              StartsWith("HTTP/1.1 503"));
  Client fitting(endpoint_, kHolderPut + Length(20) + "\r\n" + std::string(20, 'x'));
  EXPECT_THAT(fitting.ReadUntil(SizeAnswer(20)), EndsWith(SizeAnswer(20)));

  holderChunked.Send("5\r\nxxxxx\r\n0\r\n\r\n");
  EXPECT_THAT(holderChunked.ReadUntil(SizeAnswer(5)), EndsWith(SizeAnswer(5)));
  stranger.Send(std::string(40, 'x'));
  EXPECT_THAT(stranger.ReadUntil(SizeAnswer(40)), EndsWith(SizeAnswer(40)));
  Client again(endpoint_, kStrangerPut + Length(40) + "\r\n" + std::string(40, 'x'));
  EXPECT_THAT(again.ReadUntil(SizeAnswer(40)), EndsWith(SizeAnswer(40)));
}

// However much it claims, a body without a token holds as much of the whole budget as it holds of
// its part, and gives back what it took, no more.
TEST_F(HttpServer, ABodyWithoutATokenTakesTheSameBytesOfBothBudgets) {
  RouteReadingBody(Http::Method::Put, "/size");
  const Server server(std::move(listener_), router_,
                      {.bodyBytes = 100, .bodyBudget = 100, .tokenFreeBodyBudget = 40},
                      HoldsGoodToken);
  const auto refused = [&](const std::string& head) {
    return Client(endpoint_, head + "\r\n").ReadUntilClosed().starts_with("HTTP/1.1 503");
  };

  Client stranger = Invited(kStrangerPut + Length(100));
  EXPECT_TRUE(refused(kHolderPut + Length(61)));
  Client rest = Invited(kHolderPut + Length(60));
  stranger.Send(std::string(100, 'x'));
  EXPECT_THAT(stranger.ReadUntil(SizeAnswer(100)), EndsWith(SizeAnswer(100)));
  rest.Send(std::string(60, 'x'));
  EXPECT_THAT(rest.ReadUntil(SizeAnswer(60)), EndsWith(SizeAnswer(60)));

  Client whole = Invited(kHolderPut + Length(100));
  EXPECT_TRUE(refused(kHolderPut + Length(1)));
  whole.Send(std::string(100, 'x'));
  EXPECT_THAT(whole.ReadUntil(SizeAnswer(100)), EndsWith(SizeAnswer(100)));
  Client part = Invited(kStrangerPut + Length(40));
  EXPECT_TRUE(refused(kStrangerPut + Length(1)));
  part.Send(std::string(40, 'x'));
  EXPECT_THAT(part.ReadUntil(SizeAnswer(40)), EndsWith(SizeAnswer(40)));
}

// Its part is given back when the whole budget has no room for it.
TEST_F(HttpServer, ABodyWithoutATokenRefusedByTheWholeBudgetGivesItsPartBack) {
  RouteReadingBody(Http::Method::Put, "/size");
  const Server server(std::move(listener_), router_,
                      {.bodyBytes = 100, .bodyBudget = 100, .tokenFreeBodyBudget = 40},
                      HoldsGoodToken);
  Client whole = Invited(kHolderPut + Length(100));
  EXPECT_THAT(Client(endpoint_, kStrangerPut + Length(40) + "\r\n").ReadUntilClosed(),
              StartsWith("HTTP/1.1 503"));
  whole.Send(std::string(100, 'x'));
  EXPECT_THAT(whole.ReadUntil(SizeAnswer(100)), EndsWith(SizeAnswer(100)));
  Client again(endpoint_, kStrangerPut + Length(40) + "\r\n" + std::string(40, 'x'));
  EXPECT_THAT(again.ReadUntil(SizeAnswer(40)), EndsWith(SizeAnswer(40)));
}

// Asks for the body twice, and counts how often it was refused.
class AskingTwice final : public Http::Server::SyncRequestHandler {
 public:
  explicit AskingTwice(std::atomic<int>& refusals) : refusals_(refusals) {}

  std::unique_ptr<Http::Response> Process(std::unique_ptr<Http::Request> request) override {
    for (int ask = 0; ask < 2; ++ask) {
      try {
        Http::ViewBody(request->GetBody());
      } catch (const Common::Error&) {
        ++refusals_;
      }
    }
    return Http::MakeTextResponse(200, "asked");
  }

 private:
  std::atomic<int>& refusals_;
};

// The answer to a body that could not be read is the server's, however often the handler asks.
TEST_F(HttpServer, ABodyAskedForAgainAfterARefusalIsRefusedWithoutHoldingMore) {
  std::atomic<int> refusals = 0;
  router_.Register({"/twice", Http::Method::Put}, 0, std::make_unique<AskingTwice>(refusals));
  const Server server(std::move(listener_), router_, {.bodyBytes = 50, .bodyBudget = 50});
  const std::string head = "PUT /twice HTTP/1.1\r\n";
  EXPECT_THAT(
      Client(endpoint_, head + "Transfer-Encoding: chunked\r\n\r\n40\r\n").ReadUntilClosed(),
      StartsWith("HTTP/1.1 413"));
  EXPECT_EQ(refusals, 2);
  // The whole budget is left.
  Client whole(endpoint_, head + "Content-Length: 50\r\n\r\n" + std::string(50, 'x'));
  EXPECT_THAT(whole.ReadUntil("asked"), EndsWith("\r\n\r\nasked"));
  EXPECT_EQ(refusals, 2);
}

// A body under another coding would reach the handler still coded; one under a coding that does
// not end in chunked ends where nothing can tell.
TEST_F(HttpServer, OnlyABodyUnderTheChunkedCodingAloneIsRead) {
  std::atomic<int> entered = 0;
  RouteReadingBody(Http::Method::Post, "/size", [&entered] { ++entered; });
  const Server server(std::move(listener_), router_);
  const std::string body = "3\r\nabc\r\n0\r\n\r\n";
  const std::pair<const char*, const char*> refused[] = {
      {"gzip", "400"},
      {"identity", "400"},
      {"chunked, identity", "400"},
      {"gzip, chunked, deflate", "400"},
      {"xchunked", "400"},
      {"chunked\r\nTransfer-Encoding: gzip", "400"},
      {"", "400"},
      {"gzip, chunked", "501"},
      {"gzip, deflate, chunked", "501"},
      {"identity ,Chunked", "501"},
      {"chunked, chunked", "501"},
      {"chunked;x=1", "501"},
      {"gzip\r\nTransfer-Encoding: chunked", "501"},
  };
  for (const auto& [coding, status] : refused) {
    SCOPED_TRACE(coding);
    // A proxy that took the first request's body for all that follows would never see the second.
    Client client(endpoint_, std::string("POST /size HTTP/1.1\r\nTransfer-Encoding: ") + coding +
                                 "\r\n\r\n" + body +
                                 "POST /size HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
    const std::string answer = client.ReadUntilClosed();
    EXPECT_THAT(answer, StartsWith(std::string("HTTP/1.1 ") + status));
    EXPECT_THAT(answer, HasSubstr("Connection: close"));
    EXPECT_THAT(answer, Not(HasSubstr("200")));
  }
  EXPECT_EQ(entered, 0);
  for (const char* coding : {"chunked", "Chunked"}) {
    Client chunked(endpoint_, std::string("POST /size HTTP/1.1\r\nTransfer-Encoding: ") + coding +
                                  "\r\n\r\n" + body);
    EXPECT_THAT(chunked.ReadUntil("\r\n\r\n3"), EndsWith("\r\n\r\n3")) << coding;
  }
  EXPECT_EQ(entered, 2);
}

// Each part of a chunked body's framing may hold the header limit alone, whether it arrives in one
// read or in many: a chunk's line, its CRLF included, whether the first, a later one behind the end
// of a chunk's data, or the last; and the trailer section, its fields and its empty line. Whatever
// its part, a request refused is the connection's last.
TEST_F(HttpServer, EachLineOfAChunkedBodyHoldsAtMostTheHeaderLimitHoweverItArrives) {
  RouteReadingBody(Http::Method::Post, "/size");
  const Server server(std::move(listener_), router_);
  constexpr int limit = 32 * 1024;  // The host's header limit.
  const std::string head = "POST /size HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string next = "POST /size HTTP/1.1\r\nContent-Length: 0\r\n\r\n";
  // A line of `bytes` before the data "abc".
  const auto extended = [](int bytes) { return "3;x=" + std::string(bytes - 6, 'e') + "\r\nabc"; };
  const std::string data = "3\r\nabc";
  // The end of the data before it, and a last chunk's line of `bytes`.
  const auto lastExtended = [](int bytes) {
    return "\r\n0;x=" + std::string(bytes - 6, 'e') + "\r\n\r\n";
  };
  // The end of the data before it, the last chunk's line, and a trailer section of `bytes`.
  const auto trailer = [](int bytes) {
    return "\r\n0\r\nT: " + std::string(bytes - 7, 't') + "\r\n\r\n";
  };
  const std::string last = "\r\n0\r\n\r\n";
  std::string chunks;
  for (int i = 0; i < limit / 6 + 1; ++i) chunks += "1\r\nx\r\n";
  struct Case {
    const char* what;
    std::string sent;
    int size;  // Of the body read, or -1 for a request refused with 431.
  };
  const Case cases[] = {
      {"a first chunk's line at it", extended(limit) + last, 3},
      {"a first chunk's line a byte over it", extended(limit + 1) + last, -1},
      {"a later chunk's line at it", data + "\r\n" + extended(limit) + last, 6},
      {"a later chunk's line a byte over it", data + "\r\n" + extended(limit + 1) + last, -1},
      {"the last chunk's line at it", data + lastExtended(limit), 3},
      {"the last chunk's line a byte over it", data + lastExtended(limit + 1), -1},
      {"a trailer at it", data + trailer(limit), 3},
      {"a trailer a byte over it", data + trailer(limit + 1), -1},
      {"lines that pass it only together", chunks.substr(0, chunks.size() - 2) + last,
       limit / 6 + 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    const std::string sent = row.sent + next;
    // At once, each chunk's data arrives in the read that ends its line.
    for (const std::size_t piece : {std::size_t{0}, std::size_t{7}}) {
      SCOPED_TRACE(piece);
      Client client(endpoint_, piece == 0 ? head + sent : head);
      for (std::size_t at = 0; piece != 0 && at < sent.size(); at += piece) {
        client.Send(std::string_view(sent).substr(at, piece));
      }
      if (row.size < 0) {
        const std::string answer = client.ReadUntilClosed();
        EXPECT_THAT(answer, StartsWith("HTTP/1.1 431"));
        EXPECT_THAT(answer, HasSubstr("Connection: close"));
        EXPECT_THAT(answer, Not(HasSubstr("200")));
        continue;
      }
      const std::string answer = client.ReadUntil(SizeAnswer(row.size));
      EXPECT_THAT(answer, StartsWith("HTTP/1.1 200"));
      EXPECT_THAT(answer, EndsWith(SizeAnswer(row.size)));
      EXPECT_THAT(client.ReadUntil(SizeAnswer(0)), EndsWith(SizeAnswer(0)));
    }
  }
}

// The token of each request is judged again: it may have been refused since the last one, or
// accepted only until an instant that has passed already.
TEST_F(HttpServer, ALaterRequestWhoseTokenIsNoLongerAcceptedWaitsForTheShare) {
  RouteBlockedAndQuick();
  const std::pair<const char*, std::optional<Deadline>> cases[] = {
      {"refused", std::nullopt},
      {"accepted until a past instant", Deadline::clock::now() - std::chrono::milliseconds(1)},
  };
  for (const auto& [what, later] : cases) {
    SCOPED_TRACE(what);
    Listener listener("127.0.0.1:0");
    const std::string endpoint = listener.Endpoint();
    std::atomic<bool> accepted = true;
    std::atomic<int> checks = 0;
    const Server server(std::move(listener), router_, {.handlers = 2, .tokenFreeHandlers = 1},
                        [&, later](const Http::Headers& headers) {
                          ++checks;
                          return accepted ? HoldsGoodToken(headers) : later;
                        });
    Client stranger(endpoint, "GET /block HTTP/1.1\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(
        Testing::WaitUntil("the stranger's handler running", [&] { return running_ >= 1; }));
    Client holder(endpoint, "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n");
    EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));
    accepted = false;
    holder.Send("GET /block HTTP/1.1\r\nAuthorization: Bearer good\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(Testing::WaitUntil("the third request judged",
                                   [&] { return checks >= 3 || running_ >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(running_, 1);
    released_.release(2);
    EXPECT_THAT(stranger.ReadUntilClosed(), EndsWith("late"));
    EXPECT_THAT(holder.ReadUntilClosed(), EndsWith("late"));
  }
}

// Whatever a stranger's connection waits for, and whatever a token holder's idle one, it is closed
// for a newcomer once the bound is reached, when no other connection may be: here, the others'
// handlers run, a stranger's among them.
TEST_F(HttpServer, BeyondItsBoundAWaitingConnectionIsClosedForANewcomer) {
  RouteBlockedAndQuick();
  Route("/other", [](const Http::Uri&) { return "other"; });
  const std::string large(8 << 20, 'x');
  Route("/large", [&large](const Http::Uri&) { return large; });
  RouteReadingBody(Http::Method::Put, "/size");
  const std::string token = "Authorization: Bearer good\r\n";
  const std::string quick = "GET /quick HTTP/1.1\r\n";
  const std::string close = "Connection: close\r\n";
  const std::string block = "GET /block HTTP/1.1\r\n" + close;
  struct Case {
    const char* what;
    std::string sent;      // Until its answer, if any, has come.
    std::string answered;  // The end of that answer.
    std::string later;     // Once the other handlers run, so that the only place without a
                           // token is taken.
    int receiveBytes = 0;  // Not 0 for a client that keeps the answer waiting.
  };
  const Case cases[] = {
      {"a stranger that has sent nothing", "", "", ""},
      {"a stranger whose head arrives", "GET /qu", "", ""},
      {"a stranger answered once", quick + "\r\n", "quick", ""},
      {"a stranger answered once whose next head arrives", quick + "\r\nGET /qu", "quick", ""},
      {"a stranger waiting for a place", "", "", quick + "\r\n"},
      {"a stranger answered once that waits for a place", quick + "\r\n", "quick", quick + "\r\n"},
      {"a stranger that waits for its client to close", quick + close + "\r\n", "quick", ""},
      {"a token holder answered once", quick + token + "\r\n", "quick", ""},
      {"a token holder that waits for its client to close", quick + token + close + "\r\n", "quick",
       ""},
      {"a token holder whose request without a token waits for a place", quick + token + "\r\n",
       "quick", quick + "\r\n"},
      // Invited, it waits for its body.
      {"a stranger whose body arrives", kStrangerPut + Length(2) + kInvited, kInvitation, ""},
      // Its handler has returned, and its answer's body goes out.
      {"a stranger whose client takes its answer", "GET /large HTTP/1.1\r\n\r\n",
       "Connection: keep-alive\r\n\r\n", "", 4096},
      {"a token holder answered once without a token whose next head arrives",
       quick + token + "\r\nGET /other HTTP/1.1\r\n\r\nGET /qu", "other", ""},
      // Whatever its token, a request that no route can serve counts as one without.
      {"a token holder answered once by a method that no route serves whose next head arrives",
       quick + token + "\r\nBREW /quick HTTP/1.1\r\n" + token + "\r\nGET /qu",
       "404 Not Found\r\nContent-Length: 0\r\nConnection: keep-alive\r\n\r\n", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    Listener listener("127.0.0.1:0");
    const std::string endpoint = listener.Endpoint();
    const Server server(std::move(listener), router_,
                        {.handlers = 3,
                         .tokenFreeHandlers = 1,
                         .connections = 3,
                         .patience = std::chrono::minutes(10)},
                        HoldsGoodToken);
    Client waiting(endpoint, row.sent, row.receiveBytes);
    if (!row.answered.empty()) {
      EXPECT_THAT(waiting.ReadUntil(row.answered), EndsWith(row.answered));
    }
    Client holder(endpoint, block + token + "\r\n");
    Client stranger(endpoint, block + "\r\n");
    ASSERT_TRUE(Testing::WaitUntil("both handlers running", [&] { return running_ >= 2; }));
    waiting.Send(row.later);
    std::optional<Client> newcomer;
    const bool letIn = IsLetIn(endpoint, quick + token + close + "\r\n", newcomer);
    EXPECT_TRUE(letIn);
    if (letIn) {
      // One that waits for its client to close has ended its side already.
      // One whose answer was under way has some of it still to read.
      EXPECT_TRUE(row.receiveBytes == 0 ? waiting.IsClosedByServer()
                                        : waiting.ReadUntilClosed().size() < large.size());
      EXPECT_THAT(newcomer->ReadUntilClosed(), EndsWith("quick"));
    }
    released_.release(2);
    EXPECT_THAT(holder.ReadUntilClosed(), EndsWith("late"));
    EXPECT_THAT(stranger.ReadUntilClosed(), EndsWith("late"));
  }
}

// A stranger's connection goes first, though a token holder's has waited longer; of each kind,
// the one that has waited longest.
TEST_F(HttpServer, BeyondItsBoundAStrangersConnectionIsClosedBeforeATokenHolders) {
  Route("/quick", [](const Http::Uri&) { return "quick"; });
  const Server server(std::move(listener_), router_,
                      {.connections = 3, .patience = std::chrono::minutes(10)}, HoldsGoodToken);
  const std::string quick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
  Client holder(endpoint_, quick);
  EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));
  Client first(endpoint_, "");
  Client second(endpoint_, "");
  // Each newcomer is a token holder whose next head arrives, which may not be closed.
  const std::string newcomer = quick + "GET /qu";
  std::vector<Client> newcomers;
  for (Client* closed : {&first, &second}) {
    newcomers.emplace_back(endpoint_, newcomer);
    EXPECT_THAT(newcomers.back().ReadUntil("quick"), EndsWith("quick"));
    EXPECT_TRUE(closed->IsClosedByServer());
  }
  std::optional<Client> last;
  EXPECT_TRUE(IsLetIn(endpoint_, newcomer, last));
  EXPECT_TRUE(holder.IsClosedByServer());
  ASSERT_TRUE(last);
  EXPECT_THAT(last->ReadUntil("quick"), EndsWith("quick"));
  for (Client& kept : newcomers) {
    kept.Send("ick HTTP/1.1\r\n\r\n");
    EXPECT_THAT(kept.ReadUntil("quick"), EndsWith("quick"));
  }
}

// A request refused on its head counts as one without a token: its connection, which then waits
// for its client to close, goes before a token holder's that has been idle longer.
// Of two token holders' idle connections, the one whose answer went out first has waited longest,
// also where its thread comes late to count its request ended: its client had that answer before it
// went on to the other connection.
TEST_F(HttpServer, BeyondItsBoundTheTokenHolderAnsweredFirstIsClosedFirstHoweverLateItsThread) {
  Route("/quick", [](const Http::Uri&) { return "quick"; });
  const Server server(std::move(listener_), router_,
                      {.connections = 2, .patience = std::chrono::minutes(10)}, HoldsGoodToken);
  const std::string quick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
  ReadWatch watch(ReadWatch::kNextAccepted);
  watch.HoldNextSend();
  Client first(endpoint_, quick);
  EXPECT_THAT(first.ReadUntil("quick"), EndsWith("quick"));
  ASSERT_TRUE(Testing::WaitUntil("the first's thread held once its answer is out",
                                 [&] { return watch.IsHolding(); }));
  Client second(endpoint_, quick);
  EXPECT_THAT(second.ReadUntil("quick"), EndsWith("quick"));
  const int reads = watch.Begun();
  watch.Release();
  ASSERT_TRUE(Testing::WaitUntil("the first's thread awaiting its next request",
                                 [&] { return watch.Begun() > reads; }));
  Client newcomer(endpoint_, quick);
  EXPECT_THAT(newcomer.ReadUntil("quick"), EndsWith("quick"));
  EXPECT_TRUE(first.IsClosedByServer());
  second.Send(quick);
  EXPECT_THAT(second.ReadUntil("quick"), EndsWith("quick"));
}

TEST_F(HttpServer, BeyondItsBoundAConnectionWhoseHeadWasRefusedIsAStrangers) {
  Route("/quick", [](const Http::Uri&) { return "quick"; });
  const std::string quick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n";
  const std::pair<const char*, std::string> cases[] = {
      {"400", quick + "Transfer-Encoding: gzip\r\n\r\n"},
      {"431", quick + "A: " + std::string(2000, 'x') + "\r\n\r\n"},
  };
  for (const auto& [status, head] : cases) {
    SCOPED_TRACE(status);
    Listener listener("127.0.0.1:0");
    const std::string endpoint = listener.Endpoint();
    const Server server(
        std::move(listener), router_,
        {.headerBytes = 1000, .connections = 2, .patience = std::chrono::minutes(10)},
        HoldsGoodToken);
    Client idle(endpoint, quick + "\r\n");
    EXPECT_THAT(idle.ReadUntil("quick"), EndsWith("quick"));
    ReadWatch watch(ReadWatch::kNextAccepted);
    Client refused(endpoint, quick + "\r\n" + head);
    EXPECT_THAT(refused.ReadUntil("Connection: close\r\n\r\n"),
                HasSubstr(std::string("HTTP/1.1 ") + status));
    // Its client may have the answer before its thread waits for it to close: each read after the
    // answer is of that wait, and one is held once something more comes.
    watch.HoldNextRead();
    refused.Send("x");
    ASSERT_TRUE(Testing::WaitUntil("its thread waiting for its client to close",
                                   [&] { return watch.IsHolding(); }));
    Client newcomer(endpoint, quick + "\r\n");
    EXPECT_THAT(newcomer.ReadUntil("quick"), EndsWith("quick"));
    idle.Send(quick + "\r\n");
    EXPECT_THAT(idle.ReadUntil("quick"), EndsWith("quick"));
  }
}

// A connection is a token holder's only until its last request's token is no longer accepted:
// from then on, it may be closed for a newcomer whatever it waits for, though it was judged a token
// holder's when its request began.
TEST_F(HttpServer, BeyondItsBoundATokenHoldersConnectionIsAStrangersOnceItsTokenExpires) {
  Route("/quick", [](const Http::Uri&) { return "quick"; });
  RouteReadingBody(Http::Method::Put, "/size");
  using std::chrono::milliseconds;
  const std::string quick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
  struct Wait {
    const char* what;
    std::string sent;      // After `quick`, all at once.
    std::string arrived;   // The end of what the server sends until it waits.
    std::string rest;      // Of the request.
    std::string answered;  // The end of its answer.
  };
  const Wait waits[] = {
      {"for the rest of its next head", quick + "GET /qu", "quick", "ick HTTP/1.1\r\n\r\n",
       "quick"},
      {"for its body", quick + kHolderPut + Length(2) + kInvited, kInvitation, "xy", SizeAnswer(2)},
  };
  struct Verdict {
    const char* what;
    // How long after its request is judged the token is accepted; none for a server without a
    // check, where every token is accepted for ever.
    std::optional<milliseconds> length;
    bool closed;
  };
  const Verdict verdicts[] = {
      {"accepted until a past instant", milliseconds(-1), true},
      {"accepted until after its answer", milliseconds(100), true},
      {"accepted for longer than the test", std::chrono::minutes(10), false},
      {"accepted without end", std::nullopt, false},
  };
  for (const Wait& wait : waits) {
    for (const Verdict& verdict : verdicts) {
      SCOPED_TRACE(std::string(wait.what) + ", " + verdict.what);
      Listener listener("127.0.0.1:0");
      const std::string endpoint = listener.Endpoint();
      std::atomic<Deadline::rep> lastEnd = Deadline::min().time_since_epoch().count();
      TokenCheck check;
      if (verdict.length) {
        check = [&lastEnd, length = *verdict.length](const Http::Headers& headers) {
          const Deadline end = Deadline::clock::now() + length;
          lastEnd = end.time_since_epoch().count();
          return GoodTokenUntil(headers, end);
        };
      }
      const Server server(std::move(listener), router_,
                          {.connections = 1, .patience = std::chrono::minutes(10)}, check);
      Client waiting(endpoint, wait.sent);
      EXPECT_THAT(waiting.ReadUntil(wait.arrived), EndsWith(wait.arrived));
      if (verdict.closed) {
        ASSERT_TRUE(Testing::WaitUntil("the last verdict ended", [&] {
          return Deadline::clock::now() >= Deadline(Deadline::duration(lastEnd.load()));
        }));
        std::optional<Client> newcomer;
        EXPECT_TRUE(IsLetIn(endpoint, quick, newcomer, &waiting));
        EXPECT_TRUE(waiting.IsClosedByServer());
        continue;
      }
      EXPECT_TRUE(Client(endpoint, quick).IsClosedByServer());
      waiting.Send(wait.rest);
      EXPECT_THAT(waiting.ReadUntil(wait.answered), EndsWith(wait.answered));
    }
  }
}

// With no connection that may be closed, the newcomer is: no token holder's request under way is
// closed for it, whether its head or its body arrives (with the last request or after its answer),
// its answer goes out, its handler runs, or it waits for a place. Each refusal is counted in the
// line of its second, and no line is written for none.
TEST_F(HttpServer, BeyondItsBoundANewcomerIsClosedWhenNoConnectionMayBe) {
  RouteBlockedAndQuick();
  const std::string large(8 << 20, 'x');
  Route("/large", [&large](const Http::Uri&) { return large; });
  RouteReadingBody(Http::Method::Put, "/size");
  std::atomic<int> checks = 0;
  const Server server(std::move(listener_), router_,
                      {.handlers = 1, .connections = 5, .patience = std::chrono::minutes(10)},
                      [&checks](const Http::Headers& headers) {
                        ++checks;
                        return HoldsGoodToken(headers);
                      });
  const Testing::LogCapture log(Common::kLogWarning);
  const std::string token = "Authorization: Bearer good\r\n";
  const std::string quick = "GET /quick HTTP/1.1\r\n" + token + "\r\n";
  const std::string close = "Connection: close\r\n";
  Client arriving(endpoint_, quick + "GET /qu");
  EXPECT_THAT(arriving.ReadUntil("quick"), EndsWith("quick"));
  Client sending(endpoint_, quick);
  EXPECT_THAT(sending.ReadUntil("quick"), EndsWith("quick"));
  sending.Send(kHolderPut + Length(2) + kInvited);
  EXPECT_EQ(sending.ReadUntil("\r\n\r\n"), kInvitation);
  // Its handler has returned, and its answer's body goes out, before the next handler runs.
  Client reading(endpoint_, "GET /large HTTP/1.1\r\n" + close + token + "\r\n", 4096);
  EXPECT_THAT(reading.ReadHeader(), StartsWith("HTTP/1.1 200"));
  Client working(endpoint_, "GET /block HTTP/1.1\r\n" + close + token + "\r\n");
  ASSERT_TRUE(Testing::WaitUntil("the handler running", [&] { return running_ >= 1; }));
  Client waiting(endpoint_, "GET /quick HTTP/1.1\r\n" + close + token + "\r\n");
  ASSERT_TRUE(Testing::WaitUntil("the waiting request judged", [&] { return checks >= 6; }));
  constexpr int kRefused = 3;
  for (int i = 0; i < kRefused; ++i) EXPECT_TRUE(Client(endpoint_, quick).IsClosedByServer());
  EXPECT_THAT(log.Text(), HasSubstr("refused a new connection, 1 since the last such line: none "
                                    "of the 5 open may be closed"));
  EXPECT_THAT(log.Text(), Not(HasSubstr(", 0 since")));
  released_.release();
  EXPECT_THAT(working.ReadUntilClosed(), EndsWith("late"));
  EXPECT_THAT(waiting.ReadUntilClosed(), EndsWith("quick"));
  EXPECT_TRUE(reading.ReadUntilClosed() == large);
  sending.Send("xy");
  EXPECT_THAT(sending.ReadUntil(SizeAnswer(2)), EndsWith(SizeAnswer(2)));
  arriving.Send("ick HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(arriving.ReadUntilClosed(), EndsWith("quick"));
}

// A request without a token that waits for a place may be closed as an idle one.
TEST_F(HttpServer, ARequestClosedWhileItWaitsForAPlaceGivesItsShareBack) {
  RouteBlockedAndQuick();
  std::atomic<int> checks = 0;
  const Server server(std::move(listener_), router_,
                      {.handlers = 1, .tokenFreeHandlers = 1, .connections = 2},
                      [&checks](const Http::Headers& headers) {
                        ++checks;
                        return HoldsGoodToken(headers);
                      });
  Client holder(endpoint_,
                "GET /block HTTP/1.1\r\nAuthorization: Bearer good\r\nConnection: close\r\n\r\n");
  ASSERT_TRUE(
      Testing::WaitUntil("the token holder's handler running", [&] { return running_ >= 1; }));
  const std::string free = "GET /quick HTTP/1.1\r\nConnection: close\r\n\r\n";
  Client waiting(endpoint_, free);
  ASSERT_TRUE(
      Testing::WaitUntil("the request without a token judged", [&] { return checks >= 2; }));
  std::optional<Client> newcomer;
  EXPECT_TRUE(IsLetIn(endpoint_, free, newcomer, &waiting));
  released_.release();
  EXPECT_THAT(holder.ReadUntilClosed(), EndsWith("late"));
  ASSERT_TRUE(newcomer);
  EXPECT_THAT(newcomer->ReadUntilClosed(), EndsWith("quick"));
  // Were the share lost, the newcomer would wait for it for ever, and so would the teardown: these
  // close it.
  const Client first(endpoint_, "");
  const Client second(endpoint_, "");
}

// A fresh connection is a stranger's until its head is judged, and may be closed for a newcomer
// while that head arrives, also once its thread has read the whole of it: its request, though a
// token holder's, is then never run, nor logged as run. Here its thread is held after the read
// that brought the head, or as the head's token is checked, while the newcomer comes.
TEST_F(HttpServer, BeyondItsBoundARequestClosedBeforeItsHeadIsJudgedIsNeverRun) {
  std::atomic<int> ran = 0;
  Route("/run", [&ran](const Http::Uri&) {
    ++ran;
    return "ran";
  });
  const auto tagged = [](const std::string& tag) {
    return "GET /run?" + tag + " HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
  };
  for (const bool inItsRead : {true, false}) {
    SCOPED_TRACE(inItsRead ? "held after its read" : "held as its token is checked");
    ran = 0;
    Listener listener("127.0.0.1:0");
    const std::string endpoint = listener.Endpoint();
    std::atomic<int> checks = 0;
    std::binary_semaphore checked(0);
    const Server server(std::move(listener), router_,
                        {.connections = 1, .patience = std::chrono::minutes(10)},
                        [&](const Http::Headers& headers) {
                          if (checks++ == 0 && !inItsRead) {
                            static_cast<void>(checked.try_acquire_for(Testing::kEventDeadline));
                          }
                          return HoldsGoodToken(headers);
                        });
    const Testing::LogCapture log(Common::kLogInfo);
    ReadWatch watch(ReadWatch::kNextAccepted);
    // Its first read only looks at what has come.
    if (inItsRead) watch.HoldNextRead();
    Client closed(endpoint, tagged("closed"));
    if (inItsRead) {
      ASSERT_TRUE(Testing::WaitUntil("the look held", [&] { return watch.IsHolding(); }));
      watch.HoldNextRead();
      watch.Release();
      ASSERT_TRUE(Testing::WaitUntil("the read of the head held",
                                     [&] { return watch.Begun() >= 2 && watch.IsHolding(); }));
    } else {
      ASSERT_TRUE(Testing::WaitUntil("its token checked", [&] { return checks >= 1; }));
    }
    std::optional<Client> newcomer;
    EXPECT_TRUE(IsLetIn(endpoint, tagged("newcomer"), newcomer));
    ASSERT_TRUE(newcomer);
    EXPECT_THAT(newcomer->ReadUntil("ran"), EndsWith("ran"));
    // Its thread goes on, and its socket's close shows that it is done.
    watch.HoldClose();
    watch.Release();
    checked.release();
    ASSERT_TRUE(Testing::WaitUntil("its thread done", [&] { return watch.IsHolding(); }));
    EXPECT_EQ(ran, 1);
    EXPECT_THAT(log.Text(), HasSubstr("GET /run?newcomer "));
    EXPECT_THAT(log.Text(), Not(HasSubstr("/run?closed")));
    watch.Release();
    EXPECT_EQ(closed.ReadUntilClosed(), "");
  }
}

// The other way round: a fresh connection whose head is judged after the server found that it may
// be closed, and before the server closes it, is not closed, and its request is answered; the
// server looks again and closes another. Here the server's look at the other, a token holder's idle
// one, is held while the first's token is checked and its handler runs.
TEST_F(HttpServer, BeyondItsBoundARequestJudgedBeforeTheCloseIsAnsweredAndAnotherIsClosed) {
  RouteBlockedAndQuick();
  std::atomic<int> checks = 0;
  std::binary_semaphore checked(0);
  const Server server(std::move(listener_), router_,
                      {.connections = 2, .patience = std::chrono::minutes(10)},
                      [&](const Http::Headers& headers) {
                        if (checks++ == 0) {
                          static_cast<void>(checked.try_acquire_for(Testing::kEventDeadline));
                        }
                        return HoldsGoodToken(headers);
                      });
  Client judged(endpoint_,
                "GET /block HTTP/1.1\r\nAuthorization: Bearer good\r\nConnection: close\r\n\r\n");
  ASSERT_TRUE(Testing::WaitUntil("its token checked", [&] { return checks >= 1; }));
  const std::string quick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
  ReadWatch watch(ReadWatch::kNextAccepted);
  Client idle(endpoint_, quick);
  EXPECT_THAT(idle.ReadUntil("quick"), EndsWith("quick"));
  // A look, a read, and the look for the next.
  ASSERT_TRUE(Testing::WaitUntil("the idle one awaiting its next request",
                                 [&] { return watch.Begun() >= 3; }));
  watch.HoldNextLook();
  Client newcomer(endpoint_, quick);
  ASSERT_TRUE(Testing::WaitUntil("the server's look held", [&] { return watch.IsHolding(); }));
  checked.release();
  ASSERT_TRUE(Testing::WaitUntil("the handler running", [&] { return running_ >= 1; }));
  watch.Release();
  EXPECT_THAT(newcomer.ReadUntil("quick"), EndsWith("quick"));
  EXPECT_TRUE(idle.IsClosedByServer());
  released_.release();
  EXPECT_THAT(judged.ReadUntilClosed(), EndsWith("late"));
}

// A stranger's request that has run is answered whole, unless its client does not take the
// answer: its connection is not closed for a newcomer while the host works on the request, also as
// the request takes the place that it finds free and as its answer goes out while the socket takes
// it; only once the socket can take no more does the host wait for the client, and may close it.
// Here its thread is held at each point while a newcomer comes.
TEST_F(HttpServer,
       BeyondItsBoundAStrangersRequestThatHasRunIsAnsweredUnlessItsClientDoesNotTakeIt) {
  Route("/quick", [](const Http::Uri&) { return "quick"; });
  // Beyond what the head takes along in its write, so that the answer is two writes.
  const std::string twoWrites = std::string(100 << 10, 'x') + "end";
  Route("/two", [&twoWrites](const Http::Uri&) { return twoWrites; });
  const std::string large(8 << 20, 'x');
  Route("/large", [&large](const Http::Uri&) { return large; });
  struct Case {
    const char* what;
    void (ReadWatch::*hold)();
    const char* path;
    const std::string& answer;
    int receiveBytes;  // Not 0 for a client that does not take the answer.
  };
  const std::string quick = "quick";
  const Case cases[] = {
      {"as it takes the place that it finds free", &ReadWatch::HoldNextTake, "/quick", quick, 0},
      {"once its answer's head has gone out, which the socket took at once",
       &ReadWatch::HoldNextSend, "/two", twoWrites, 0},
      {"as it waits for room to write an answer that its client does not take",
       &ReadWatch::HoldNextRoomWait, "/large", large, 4096},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    Listener listener("127.0.0.1:0");
    const std::string endpoint = listener.Endpoint();
    const Server server(std::move(listener), router_,
                        {.connections = 1, .patience = std::chrono::minutes(10)}, HoldsGoodToken);
    ReadWatch watch(ReadWatch::kNextAccepted);
    (watch.*row.hold)();
    Client stranger(endpoint, "GET " + std::string(row.path) + " HTTP/1.1\r\n\r\n",
                    row.receiveBytes);
    ASSERT_TRUE(Testing::WaitUntil("its thread held", [&] { return watch.IsHolding(); }));
    Client newcomer(
        endpoint, "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\nConnection: close\r\n\r\n");
    if (row.receiveBytes != 0) {
      EXPECT_THAT(newcomer.ReadUntilClosed(), EndsWith("quick"));
      watch.Release();
      EXPECT_LT(stranger.ReadUntilClosed().size(), row.answer.size());
      continue;
    }
    EXPECT_TRUE(newcomer.IsClosedByServer());
    watch.Release();
    const std::string answer = stranger.ReadUntil(row.answer.substr(row.answer.size() - 3));
    EXPECT_TRUE(answer.ends_with("\r\n\r\n" + row.answer)) << answer.size() << " bytes arrived";
    stranger.Send("GET /quick HTTP/1.1\r\n\r\n");
    EXPECT_THAT(stranger.ReadUntil("quick"), EndsWith("\r\n\r\nquick"));
  }
}

// A request that waits for its turn goes on only if its connection is not closing once its place
// is taken: one whose place is taken as the close comes never runs. Here its thread is held as its
// take of a free place fails, which leaves it to wait, and again once its wait has taken the
// place, while a newcomer closes its connection.
TEST_F(HttpServer, BeyondItsBoundARequestWhosePlaceIsTakenAsItsConnectionClosesIsNeverRun) {
  RouteBlockedAndQuick();
  std::atomic<int> ran = 0;
  Route("/run", [&ran](const Http::Uri&) {
    ++ran;
    return "ran";
  });
  const Server server(std::move(listener_), router_,
                      {.handlers = 1, .connections = 2, .patience = std::chrono::minutes(10)},
                      HoldsGoodToken);
  const std::string token = "Authorization: Bearer good\r\n";
  Client holder(endpoint_, "GET /block HTTP/1.1\r\n" + token + "\r\n");
  ASSERT_TRUE(
      Testing::WaitUntil("the token holder's handler running", [&] { return running_ >= 1; }));
  ReadWatch watch(ReadWatch::kNextAccepted);
  watch.HoldNextTake();
  Client stranger(endpoint_, "GET /run HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(Testing::WaitUntil("its take of a free place, which fails, held",
                                 [&] { return watch.IsHolding(); }));
  watch.HoldNextTake();
  watch.Release();
  released_.release();
  EXPECT_THAT(holder.ReadUntil("late"), EndsWith("late"));
  ASSERT_TRUE(
      Testing::WaitUntil("its wait's take of the place held", [&] { return watch.IsHolding(); }));
  // The newcomer's request waits for the place that the stranger's holds until its thread goes on.
  Client newcomer(endpoint_, "GET /quick HTTP/1.1\r\n" + token + "\r\n");
  EXPECT_TRUE(stranger.IsClosedByServer());
  // Its socket's close shows that its thread is done.
  watch.HoldClose();
  watch.Release();
  ASSERT_TRUE(Testing::WaitUntil("its thread done", [&] { return watch.IsHolding(); }));
  EXPECT_EQ(ran, 0);
  watch.Release();
  EXPECT_THAT(newcomer.ReadUntil("quick"), EndsWith("quick"));
}

// Answers with the size of the body, and counts the reads that failed; once one has, it holds its
// thread until `released` lets it go.
class HoldingAfterAFailedRead final : public Http::Server::SyncRequestHandler {
 public:
  HoldingAfterAFailedRead(std::atomic<int>& failed, std::counting_semaphore<>& released)
      : failed_(failed), released_(released) {}

  std::unique_ptr<Http::Response> Process(std::unique_ptr<Http::Request> request) override {
    try {
      return Http::MakeTextResponse(200, std::to_string(Http::ViewBody(request->GetBody()).size()));
    } catch (const Common::Error&) {
      ++failed_;
      static_cast<void>(released_.try_acquire_for(Testing::kEventDeadline));
      return Http::MakeTextResponse(200, "failed");
    }
  }

 private:
  std::atomic<int>& failed_;
  std::counting_semaphore<>& released_;
};

void HttpServer::RouteQuickAndHeldAfterAFailedRead() {
  Route("/quick", [](const Http::Uri&) { return "quick"; });
  router_.Register({"/held", Http::Method::Put}, 0,
                   std::make_unique<HoldingAfterAFailedRead>(failedReads_, released_));
}

// Invited, the stranger's request waits for its body. Its handler then sees its read fail, and the
// request is not answered; the place and the bytes that it held are free again.
TEST_F(HttpServer, AStrangerClosedWhileItsBodyArrivesIsAnsweredNothingAndHoldsNothing) {
  RouteQuickAndHeldAfterAFailedRead();
  // Room for two bodies of the stranger's, so that bytes that it kept would leave too little for
  // the last body, of the whole budget.
  const Server server(std::move(listener_), router_,
                      {.bodyBytes = 20,
                       .tokenFreeBodyBudget = 20,
                       .tokenFreeHandlers = 1,
                       .connections = 2,
                       .patience = std::chrono::minutes(10)},
                      HoldsGoodToken);
  const std::string put = "PUT /held HTTP/1.1\r\n";
  Client stranger = AwaitingItsBody(put + Length(10), "x");
  const std::string quick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
  Client holder(endpoint_, quick);
  EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));

  Client newcomer(endpoint_, quick);
  EXPECT_THAT(newcomer.ReadUntil("quick"), EndsWith("quick"));
  EXPECT_EQ(stranger.ReadUntilClosed(), "");
  ASSERT_TRUE(Testing::WaitUntil("the failed read", [&] { return failedReads_ >= 1; }));
  holder.Send(quick);
  EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));
  released_.release();
  // Its handler reads once the stranger's has given the place back.
  std::optional<Client> again;
  EXPECT_TRUE(IsLetIn(endpoint_, put + Length(20) + "\r\n" + std::string(20, 'x'), again));
  ASSERT_TRUE(again);
  EXPECT_THAT(again->ReadUntil(SizeAnswer(20)), EndsWith(SizeAnswer(20)));
  EXPECT_EQ(failedReads_, 1);
}

// So also when it is closed as its thread takes in the read that brought the last of the body,
// and finds its place free: the handler is not given what came as the connection closed.
TEST_F(HttpServer, AStrangerClosedAsTheLastOfItsBodyIsReadIsAnsweredNothing) {
  RouteQuickAndHeldAfterAFailedRead();
  const Server server(std::move(listener_), router_,
                      {.connections = 1, .patience = std::chrono::minutes(10)}, HoldsGoodToken);
  ReadWatch watch(ReadWatch::kNextAccepted);
  Client stranger = Invited("PUT /held HTTP/1.1\r\n" + Length(2));
  watch.HoldNextRead();
  stranger.Send("xy");
  ASSERT_TRUE(Testing::WaitUntil("the read of the body held", [&] { return watch.IsHolding(); }));
  std::optional<Client> newcomer;
  EXPECT_TRUE(
      IsLetIn(endpoint_, "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n", newcomer));
  // Its handler does not hold its thread after the failed read, and its socket's close shows that
  // it is done.
  released_.release();
  watch.HoldClose();
  watch.Release();
  ASSERT_TRUE(Testing::WaitUntil("its thread done", [&] { return watch.IsHolding(); }));
  EXPECT_EQ(failedReads_, 1);
  watch.Release();
  EXPECT_EQ(stranger.ReadUntilClosed(), "");
}

// A connection that closes already counts no longer, though its thread still runs: here the
// stranger's, whose handler goes on after its failed read. So when another connection ends, the
// next newcomer finds room, and the token holder's idle connection is kept.
TEST_F(HttpServer, BeyondItsBoundConnectionsThatCloseAlreadyLeaveRoom) {
  RouteQuickAndHeldAfterAFailedRead();
  const Server server(std::move(listener_), router_,
                      {.connections = 3, .patience = std::chrono::minutes(10)}, HoldsGoodToken);
  Client stranger = AwaitingItsBody("PUT /held HTTP/1.1\r\n" + Length(2));
  const std::string quick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
  Client holder(endpoint_, quick);
  EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));
  Client ending(endpoint_, "");

  Client first(endpoint_, quick);
  EXPECT_THAT(first.ReadUntil("quick"), EndsWith("quick"));
  ASSERT_TRUE(Testing::WaitUntil("the failed read", [&] { return failedReads_ >= 1; }));
  ending.EndSending();
  EXPECT_TRUE(ending.IsClosedByServer());
  Client second(endpoint_, quick);
  EXPECT_THAT(second.ReadUntil("quick"), EndsWith("quick"));
  for (Client* kept : {&holder, &first}) {
    kept->Send(quick);
    EXPECT_THAT(kept->ReadUntil("quick"), EndsWith("quick"));
  }
  released_.release();
}

// Nor does it count in the line that tells of a refusal.
TEST_F(HttpServer, BeyondItsBoundTheLineOfARefusalCountsTheConnectionsThatAreOpen) {
  RouteQuickAndHeldAfterAFailedRead();
  const Server server(std::move(listener_), router_,
                      {.connections = 2, .patience = std::chrono::minutes(10)}, HoldsGoodToken);
  const Testing::LogCapture log(Common::kLogWarning);
  Client stranger = AwaitingItsBody("PUT /held HTTP/1.1\r\n" + Length(2));
  const std::string quick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
  // Token holders whose next head arrives, which may not be closed.
  std::vector<Client> holders;
  for (int i = 0; i < 2; ++i) {
    holders.emplace_back(endpoint_, quick + "GET /qu");
    EXPECT_THAT(holders.back().ReadUntil("quick"), EndsWith("quick"));
  }
  EXPECT_EQ(stranger.ReadUntilClosed(), "");
  ASSERT_TRUE(Testing::WaitUntil("the failed read", [&] { return failedReads_ >= 1; }));
  EXPECT_TRUE(Client(endpoint_, quick).IsClosedByServer());
  EXPECT_THAT(log.Text(), HasSubstr("none of the 2 open may be closed"));
  released_.release();
  for (Client& holder : holders) {
    holder.Send("ick HTTP/1.1\r\n\r\n");
    EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));
  }
}

// While it lives, no thread can start: each would take a stack larger than the address space.
class ThreadsCannotStart : Common::NonCopyable {
 public:
  ThreadsCannotStart() {
    EXPECT_EQ(pthread_getattr_default_np(&previous_), 0);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    EXPECT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{1} << 62), 0);
    EXPECT_EQ(pthread_setattr_default_np(&attributes), 0);
    pthread_attr_destroy(&attributes);
  }
  ~ThreadsCannotStart() {
    pthread_setattr_default_np(&previous_);
    pthread_attr_destroy(&previous_);
  }

 private:
  pthread_attr_t previous_;
};

// Whatever makes the threads run out (a limit of tasks, of memory), a newcomer whose thread cannot
// start is refused in the line of refusals, which is counted: a flood of them is one line a second.
TEST_F(HttpServer, ANewcomerWhoseThreadCannotStartIsRefusedInTheLineOfRefusals) {
  Route("/quick", [](const Http::Uri&) { return "quick"; });
  const Server server(std::move(listener_), router_, {}, HoldsGoodToken);
  const Testing::LogCapture log(Common::kLogWarning);
  const std::string quick = "GET /quick HTTP/1.1\r\nConnection: close\r\n\r\n";
  {
    const ThreadsCannotStart threads;
    EXPECT_TRUE(Client(endpoint_, quick).IsClosedByServer());
  }
  // It is written once the connection has been closed.
  ASSERT_TRUE(Testing::WaitUntil("the refusal's line", [&] { return !log.Text().empty(); }));
  EXPECT_THAT(log.Text(), StartsWith("host: refused a new connection, 1 since the last such line: "
                                     "its thread cannot start: "));
  EXPECT_THAT(Client(endpoint_, quick).ReadUntilClosed(), EndsWith("quick"));
}

// The ways in which the host may be unable to hold a newcomer, and the start of the reason that
// the line of a refusal gives.
struct Shortage {
  const char* what;
  int acceptError;  // 0 where the newcomer's thread cannot start.
  const char* reason;
};
const Shortage kShortages[] = {
    {"its thread cannot start", 0, "its thread cannot start: [^\n]+"},
    {"no descriptor is left", EMFILE, "it cannot be taken: Too many open files"},
    {"no descriptor is left to the system", ENFILE,
     "it cannot be taken: Too many open files in system"},
    {"no memory is left", ENOMEM, "it cannot be taken: Cannot allocate memory"},
    {"no buffer is left", ENOBUFS, "it cannot be taken: No buffer space available"},
};

// While it lives, the host cannot hold a newcomer as the shortage says.
class ShortOf : Common::NonCopyable {
 public:
  explicit ShortOf(const Shortage& shortage) {
    if (shortage.acceptError == 0) {
      threads_.emplace();
    } else {
      accepts_.emplace(shortage.acceptError);
    }
  }

 private:
  std::optional<ThreadsCannotStart> threads_;
  std::optional<AcceptFailure> accepts_;
};

// A newcomer that the host cannot hold closes a connection as one beyond the bound does, a
// stranger's before the token holders' idle ones, and is taken once the thread of the one closed
// has let go of what it held: here the stranger's handler holds on after its failed read, until the
// test lets it go. Each newcomer stays, as a token holder's idle connection.
TEST_F(HttpServer, ANewcomerThatTheHostCannotHoldIsTakenOnceAClosedConnectionsThreadLetsGo) {
  RouteQuickAndHeldAfterAFailedRead();
  const Server server(std::move(listener_), router_, {.patience = std::chrono::minutes(10)},
                      HoldsGoodToken);
  const Testing::LogCapture log(Common::kLogWarning);
  const std::string quick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
  std::vector<Client> holders;
  for (int i = 0; i < 2; ++i) {
    holders.emplace_back(endpoint_, quick);
    EXPECT_THAT(holders.back().ReadUntil("quick"), EndsWith("quick"));
  }
  int closed = 0;
  for (const Shortage& shortage : kShortages) {
    SCOPED_TRACE(shortage.what);
    Client stranger = AwaitingItsBody("PUT /held HTTP/1.1\r\n" + Length(10));
    const ShortOf shortOf(shortage);
    Client newcomer(endpoint_, quick);
    EXPECT_TRUE(stranger.IsClosedByServer());
    ++closed;
    ASSERT_TRUE(
        Testing::WaitUntil("the stranger's failed read", [&] { return failedReads_ >= closed; }));
    released_.release();
    EXPECT_THAT(newcomer.ReadUntil("quick"), EndsWith("quick"));
    holders.push_back(std::move(newcomer));
  }
  for (Client& holder : holders) {
    holder.Send(quick);
    EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));
  }
  EXPECT_EQ(failedReads_, closed);
  EXPECT_THAT(log.Text(), Not(HasSubstr("refused")));
}

// Only when none may be closed is the newcomer closed unanswered, and counted in the one line of
// refusals, with why.
TEST_F(HttpServer, ANewcomerThatTheHostCannotHoldIsRefusedWhenNoConnectionMayBeClosed) {
  Route("/quick", [](const Http::Uri&) { return "quick"; });
  const std::string quick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
  for (const Shortage& shortage : kShortages) {
    SCOPED_TRACE(shortage.what);
    Listener listener("127.0.0.1:0");
    const std::string endpoint = listener.Endpoint();
    const Server server(std::move(listener), router_, {.patience = std::chrono::minutes(10)},
                        HoldsGoodToken);
    const Testing::LogCapture log(Common::kLogWarning);
    // A token holder's whose next head arrives.
    Client holder(endpoint, quick + "GET /qu");
    EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));
    {
      const ShortOf shortOf(shortage);
      EXPECT_TRUE(Client(endpoint, quick).IsClosedByServer());
    }
    ASSERT_TRUE(Testing::WaitUntil("the refusal's line", [&] { return !log.Text().empty(); }));
    EXPECT_THAT(log.Text(), testing::MatchesRegex(
                                std::string("host: refused a new connection, 1 since the last such "
                                            "line: ") +
                                shortage.reason +
                                ", and none of the 1 open may be closed, of 1 that threads still "
                                "serve\n"));
    holder.Send("ick HTTP/1.1\r\n\r\n");
    EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));
  }
}

// The descriptor kept for refusals is kept again after each, before anything else can take the
// room that the refused connection gives back: here the room left over is taken before the next
// newcomer. A refusal whose accept fails all the same refuses nothing, and is not counted; its
// newcomer is refused by the next try. The first refusal brings its line; the second, within the
// same second, is counted in the line that the server writes as it stops.
TEST_F(HttpServer, EachNewcomerThatTheHostCannotHoldIsRefusedAndCountedOnceInALine) {
  Route("/quick", [](const Http::Uri&) { return "quick"; });
  std::optional<Server> server(std::in_place, std::move(listener_), router_,
                               ConnectionLimits{.patience = std::chrono::minutes(10)},
                               HoldsGoodToken);
  const std::string quick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
  // A token holder's whose next head arrives, which may not be closed.
  Client holder(endpoint_, quick + "GET /qu");
  EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));
  const Testing::LogCapture log(Common::kLogWarning);
  const std::string line =
      "host: refused a new connection, 1 since the last such line: it cannot be taken: Too many "
      "open files, and none of the 1 open may be closed, of 1 that threads still serve\n";
  {
    AcceptFailure shortage(EMFILE);
    shortage.FailNextWithRoom();
    Client first(endpoint_, quick);
    EXPECT_TRUE(first.IsClosedByServer());
    ASSERT_TRUE(
        Testing::WaitUntil("the first refusal's line", [&] { return !log.Text().empty(); }));
    shortage.TakeRoom();
    Client second(endpoint_, quick);
    EXPECT_TRUE(second.IsClosedByServer());
  }
  holder.Send("ick HTTP/1.1\r\n\r\n");
  EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));
  server.reset();
  EXPECT_EQ(log.Text(), line + line);
}

// The line that counts the refusals of a second names why the last of them was refused, at the
// level of that reason, whatever the reasons of those before it, the first of its line and the
// first of all too: of a newcomer that the host cannot hold an error, of one beyond the bound,
// which the host could hold, a warning. The first refusal has its line at once; the two after it,
// within its interval (ten minutes here, however slow the machine), are counted in the line of the
// stop.
TEST_F(HttpServer, TheLineThatCountsRefusalsNamesTheLastOnesReasonAtItsLevel) {
  Route("/quick", [](const Http::Uri&) { return "quick"; });
  const std::string quick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
  struct Reason {
    bool shortOfDescriptors;  // Else beyond the bound.
    int level;
    const char* text;
  };
  const Reason cannotHold{true, Common::kLogError,
                          "it cannot be taken: Too many open files, and none of the 1 open may be "
                          "closed, of 1 that threads still serve"};
  const Reason beyondTheBound{false, Common::kLogWarning, "none of the 1 open may be closed"};
  // The refusals in the order in which they come.
  const std::vector<Reason> cases[] = {
      {cannotHold, beyondTheBound, cannotHold},
      {beyondTheBound, cannotHold, beyondTheBound},
      {beyondTheBound, beyondTheBound, cannotHold},
      {cannotHold, cannotHold, beyondTheBound},
  };
  for (const std::vector<Reason>& refusals : cases) {
    const Reason& first = refusals.front();
    const Reason& last = refusals.back();
    SCOPED_TRACE(std::string(first.text) + " first, " + last.text + " last");
    Listener listener("127.0.0.1:0");
    const std::string endpoint = listener.Endpoint();
    std::optional<Server> server(std::in_place, std::move(listener), router_,
                                 ConnectionLimits{.connections = 1,
                                                  .patience = std::chrono::minutes(10),
                                                  .refusalLines = std::chrono::minutes(10)},
                                 HoldsGoodToken);
    // A token holder's whose next head arrives, which may not be closed.
    Client holder(endpoint, quick + "GET /qu");
    EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));
    const Testing::LogCapture log(Common::kLogWarning);
    // The first is written once the acceptor is done with it.
    for (const Reason& reason : refusals) {
      std::optional<AcceptFailure> shortage;
      if (reason.shortOfDescriptors) shortage.emplace(EMFILE);
      EXPECT_TRUE(Client(endpoint, quick).IsClosedByServer());
      ASSERT_TRUE(
          Testing::WaitUntil("the first refusal's line", [&] { return !log.Text().empty(); }));
    }
    holder.Send("ick HTTP/1.1\r\n\r\n");
    EXPECT_THAT(holder.ReadUntil("quick"), EndsWith("quick"));
    server.reset();
    const std::string line = "host: refused a new connection, ";
    EXPECT_EQ(log.Text(), line + "1 since the last such line: " + first.text + "\n" + line +
                              "2 since the last such line: " + last.text + "\n");
    EXPECT_EQ(log.Levels(), std::vector<int>({first.level, last.level}));
  }
}

// The acceptor drops a connection once its thread has let go of it, though no line counts those:
// after many connections came and went, it keeps the one that it took last, and no other once
// their threads have let go. Each is tracked before it is answered.
TEST_F(HttpServer, TheAcceptorDropsTheConnectionsWhoseThreadsHaveLetGo) {
  Route("/quick", [](const Http::Uri&) { return "quick"; });
  const Server server(std::move(listener_), router_, {}, HoldsGoodToken);
  const std::string quick = "GET /quick HTTP/1.1\r\nConnection: close\r\n\r\n";
  const auto comeAndGo = [&] {
    EXPECT_THAT(Client(endpoint_, quick).ReadUntilClosed(), EndsWith("quick"));
  };
  for (int i = 0; i < 100; ++i) comeAndGo();
  EXPECT_TRUE(Testing::WaitUntil("the connections before the last dropped", [&] {
    comeAndGo();
    return server.TrackedConnections() == 1;
  }));
}

// Of the connections that threads still serve, a connection that is over counts no longer as
// open, though its thread has yet to let go of it (here its close is held); one whose thread has
// let go counts no longer at all (here a stranger's, closed for a newcomer that the host could not
// hold, which is taken once that thread has let go).
TEST_F(HttpServer, TheLineOfARefusalCountsTheConnectionsOpenAndThoseThatThreadsStillServe) {
  Route("/quick", [](const Http::Uri&) { return "quick"; });
  RouteReadingBody(Http::Method::Put, "/size");
  const Server server(std::move(listener_), router_, {.patience = std::chrono::minutes(10)},
                      HoldsGoodToken);
  const std::string quick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
  Client stranger = AwaitingItsBody(kStrangerPut + Length(2));
  // A token holder's whose next head arrives, which may not be closed.
  std::optional<Client> holder;
  {
    const AcceptFailure shortage(EMFILE);
    holder.emplace(endpoint_, quick + "GET /qu");
    EXPECT_THAT(holder->ReadUntil("quick"), EndsWith("quick"));
  }
  EXPECT_TRUE(stranger.IsClosedByServer());
  ReadWatch watch(ReadWatch::kNextAccepted);
  watch.HoldClose();
  Client ending(endpoint_, "GET /quick HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(ending.ReadUntilClosed(), EndsWith("quick"));
  ending.EndSending();
  ASSERT_TRUE(
      Testing::WaitUntil("the ending connection's close held", [&] { return watch.IsHolding(); }));
  const Testing::LogCapture log(Common::kLogWarning);
  {
    const AcceptFailure shortage(EMFILE);
    EXPECT_TRUE(Client(endpoint_, quick).IsClosedByServer());
    ASSERT_TRUE(Testing::WaitUntil("the refusal's line", [&] { return !log.Text().empty(); }));
  }
  EXPECT_EQ(log.Text(),
            "host: refused a new connection, 1 since the last such line: it cannot be taken: Too "
            "many open files, and none of the 1 open may be closed, of 2 that threads still "
            "serve\n");
  watch.Release();
  holder->Send("ick HTTP/1.1\r\n\r\n");
  EXPECT_THAT(holder->ReadUntil("quick"), EndsWith("quick"));
}

// A connection served by ServeConnection on a thread of the test's own, whose state the test
// judges as the server would, with the client's end of it.
class ServedConnection : Common::NonCopyable {
 public:
  explicit ServedConnection(const Router& router)
      : shared_(router, {.patience = std::chrono::minutes(10)}, HoldsGoodToken) {
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    client_.emplace(Common::FileDescriptor(pair[1]));
    watch_.emplace(pair[0]);
    thread_ = std::jthread(
        [this, socket = Socket(Common::FileDescriptor(pair[0]), "127.0.0.1", stop_)]() mutable {
          ServeConnection(std::move(socket), shared_, state_);
        });
  }
  ~ServedConnection() {
    client_->EndSending();
    thread_.join();
  }

  Client& Peer() { return *client_; }

  // Of the reads of the connection's thread, from its start.
  ReadWatch& Watch() { return *watch_; }
  std::optional<ConnectionState::Look> Closable() const {
    return state_.Closable(Deadline::clock::now());
  }
  // As the server closes it: where a look finds that it may be closed, and it still stands so.
  bool Close() {
    const std::optional<ConnectionState::Look> look = Closable();
    return look && state_.Close(*look);
  }

 private:
  const StopSignal stop_;
  ConnectionShared shared_;
  ConnectionState state_;
  std::optional<Client> client_;
  std::optional<ReadWatch> watch_;
  std::jthread thread_;
};

const std::string kHolderQuick = "GET /quick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";

// While a token holder's connection waits for its next request, its thread only looks at what has
// come, which stays in the socket, so that the server sees it there: once something has come, the
// connection is not closed, though its thread has yet to take it in.
TEST_F(HttpServer, AConnectionLooksAtItsNextRequestWithoutReadingItWhileItMayBeClosed) {
  RouteBlockedAndQuick();
  ServedConnection connection(router_);
  ReadWatch& watch = connection.Watch();
  connection.Peer().Send(kHolderQuick);
  EXPECT_THAT(connection.Peer().ReadUntil("quick"), EndsWith("quick"));
  watch.HoldNextRead();
  connection.Peer().Send("GET /qu");
  ASSERT_TRUE(Testing::WaitUntil("the thread held once it has seen the next request",
                                 [&] { return watch.IsHolding(); }));
  EXPECT_FALSE(connection.Closable());
  watch.Release();
  connection.Peer().Send("ick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n");
  EXPECT_THAT(connection.Peer().ReadUntil("quick"), EndsWith("quick"));
}

// A token holder's next request that its thread has read in part already, behind the one before it,
// is under way from the end of that answer: the connection is not closed while it waits for the
// rest, though nothing is left in its socket to show that something has come.
TEST_F(HttpServer, AConnectionWhoseNextRequestItHasReadInPartIsNotClosedAsItWaitsForTheRest) {
  RouteBlockedAndQuick();
  ServedConnection connection(router_);
  const ReadWatch& watch = connection.Watch();
  connection.Peer().Send(kHolderQuick + "GET /qu");
  EXPECT_THAT(connection.Peer().ReadUntil("quick"), EndsWith("quick"));
  // A look, the read that brought both, and the read of the rest.
  ASSERT_TRUE(Testing::WaitUntil("the thread awaiting the rest of the next request",
                                 [&] { return watch.Begun() >= 3; }));
  EXPECT_FALSE(connection.Closable());
  connection.Peer().Send("ick HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n");
  EXPECT_THAT(connection.Peer().ReadUntil("quick"), EndsWith("quick"));
}

// The server looks at a token holder's socket after it has read how the connection stands, and
// closes it only if it still stands so: a change since, which the count of changes shows even
// where the connection has come back to where it stood, means the look saw too late, and the
// connection is not closed for it. Here the server's look is held while the connection's thread
// takes in its next request.
TEST_F(HttpServer, AConnectionThatMovesOnWhileTheServerLooksAtItsSocketIsNotClosed) {
  RouteBlockedAndQuick();
  struct Case {
    const char* what;
    std::string next;
    int reads;  // Those that the connection's thread has begun once it has reached the point.
  };
  const Case cases[] = {
      // Its handler runs.
      {"at work on its next request", "GET /block HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n",
       0},
      // A look, a read, and the look for the one after.
      {"waiting again, its next request answered", kHolderQuick, 5},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    ServedConnection connection(router_);
    ReadWatch& watch = connection.Watch();
    connection.Peer().Send(kHolderQuick);
    EXPECT_THAT(connection.Peer().ReadUntil("quick"), EndsWith("quick"));
    // A look, a read, and the look for the next.
    ASSERT_TRUE(Testing::WaitUntil("the thread awaiting the next request",
                                   [&] { return watch.Begun() >= 3; }));
    watch.HoldNextLook();
    std::atomic<bool> closed = false;
    std::jthread server([&] { closed = connection.Close(); });
    ASSERT_TRUE(Testing::WaitUntil("the server's look held", [&] { return watch.IsHolding(); }));
    connection.Peer().Send(row.next);
    if (row.reads == 0) {
      ASSERT_TRUE(Testing::WaitUntil("the handler running", [&] { return running_ >= 1; }));
    } else {
      EXPECT_THAT(connection.Peer().ReadUntil("quick"), EndsWith("quick"));
      ASSERT_TRUE(Testing::WaitUntil("the thread awaiting the request after",
                                     [&] { return watch.Begun() >= row.reads; }));
    }
    watch.Release();
    server.join();
    EXPECT_FALSE(closed);
    if (row.reads == 0) {
      released_.release();
      EXPECT_THAT(connection.Peer().ReadUntil("late"), EndsWith("late"));
    }
  }
}

void LetTheClockMove() {
  const Deadline now = Deadline::clock::now();
  ASSERT_TRUE(Testing::WaitUntil("the clock moving", [&] { return Deadline::clock::now() > now; }));
}

// A take that one budget refuses leaves both as they were, while the refused holder still lives.
TEST(HeldBytes, ARefusedTakeHoldsNothingOfEitherBudget) {
  Budget whole(100);
  Budget part(40);
  HeldBytes holder;
  ASSERT_TRUE(holder.Take(whole, nullptr, 70));
  HeldBytes refused;
  EXPECT_FALSE(refused.Take(whole, &part, 40));
  HeldBytes ofThePart;
  EXPECT_TRUE(ofThePart.Take(part, nullptr, 40));
  HeldBytes ofTheWhole;
  EXPECT_TRUE(ofTheWhole.Take(whole, nullptr, 30));
}

TEST(ConnectionStates, AStrangersMayBeClosedWheneverItWaitsATokenHoldersOnlyWhenIdle) {
  struct Case {
    const char* what;
    bool requestUnderWay;
    bool headArrives;  // Of the request under way: a later request's, not judged yet.
    bool nextRead;     // Once its answer has been sent, as behind a pipelined request.
    bool waiting;      // For its client or for its turn.
    bool closing;
    bool strangers;  // Whether a stranger's may be closed.
    bool holders;    // Whether a token holder's may be.
  };
  const Case cases[] = {
      {"awaiting a request", false, false, false, true, false, true, true},
      {"answered, with its next request read already", false, false, true, true, false, true,
       false},
      {"answered, taking in the part of its next request read already", false, false, true, false,
       false, true, false},
      {"awaiting the rest of a request, or its turn", true, false, false, true, false, true, false},
      {"taking in what a read brought of a head", true, true, false, false, false, true, false},
      {"at work on a request", true, false, false, false, false, false, false},
      {"at work between requests", false, false, false, false, false, false, false},
      {"closing", false, false, false, true, true, false, false},
  };
  const Deadline now = Deadline::clock::now();
  struct Verdict {
    const char* what;
    std::optional<Deadline> acceptedUntil;
    bool holds;  // Whether it is a token holder's at `now`.
  };
  const Verdict verdicts[] = {
      {"no token accepted", std::nullopt, false},
      {"accepted until now", now, false},
      {"accepted until just after now", now + Deadline::duration(1), true},
      {"accepted without end", Deadline::max(), true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    for (const Verdict& verdict : verdicts) {
      SCOPED_TRACE(verdict.what);
      ConnectionState state;
      { const ConnectionState::Waiting firstRead(state); }
      state.BeginRequest();
      // A token holder's that is judged again without a token is a stranger's, and the other way
      // round.
      EXPECT_TRUE(state.Judge(verdict.holds ? std::nullopt : std::optional(Deadline::max())));
      EXPECT_TRUE(state.Judge(verdict.acceptedUntil));
      if (!row.requestUnderWay) {
        state.EndRequest(row.nextRead ? 1 : 0, now);
      } else if (row.headArrives) {
        state.EndRequest(0, now);
        { const ConnectionState::Waiting nextRead(state); }
        state.BeginRequest();
      }
      std::optional<ConnectionState::Waiting> waiting;
      if (row.waiting) waiting.emplace(state);
      if (row.closing) {
        const std::optional<ConnectionState::Look> look = state.Closable(now);
        ASSERT_TRUE(look);
        EXPECT_TRUE(state.Close(*look));
      }
      const std::optional<ConnectionState::Look> look = state.Closable(now);
      EXPECT_EQ(look.has_value(), verdict.holds ? row.holders : row.strangers);
      if (look) {
        EXPECT_EQ(look->rank.first, verdict.holds);
      }
    }
  }
  // Its thread has yet to wait for the client's first request.
  EXPECT_TRUE(ConnectionState().Closable(now));
  // Its thread takes in what a read brought of the first head, which is a stranger's until it is
  // judged, whatever its token.
  for (const std::optional<Deadline> acceptedUntil :
       {std::optional<Deadline>(), std::optional(Deadline::max())}) {
    ConnectionState first;
    { const ConnectionState::Waiting firstRead(first); }
    first.BeginRequest();
    const std::optional<ConnectionState::Look> look = first.Closable(now);
    ASSERT_TRUE(look);
    EXPECT_FALSE(look->rank.first);
    EXPECT_TRUE(first.Judge(acceptedUntil));
    EXPECT_FALSE(first.Closable(now));
  }
}

// Whichever comes first of the server's close and a step of the connection's thread from where a
// look found that it may be closed, the other fails: a close from how the connection stood before
// the step changes nothing, and a step after the close does not happen, so that what the thread
// read or took as the connection closed is never acted on.
TEST(ConnectionStates, TheCloseAndTheThreadsNextStepExcludeEachOther) {
  using Waiting = std::optional<ConnectionState::Waiting>;
  struct Case {
    const char* what;
    void (*reach)(ConnectionState&, Waiting&);
    bool (*step)(ConnectionState&, Waiting&);
  };
  const auto takingInItsFirstHead = [](ConnectionState& state, Waiting&) {
    { const ConnectionState::Waiting firstRead(state); }
    state.BeginRequest();
  };
  const auto awaitingItsTurn = [](ConnectionState& state, Waiting& waiting) {
    { const ConnectionState::Waiting firstRead(state); }
    state.BeginRequest();
    EXPECT_TRUE(state.Judge(std::nullopt));
    waiting.emplace(state);
  };
  const auto leaving = [](ConnectionState&, Waiting& waiting) { return waiting->Leave(); };
  const Case cases[] = {
      {"a fresh one, whose first read brings something",
       [](ConnectionState& state, Waiting& waiting) { waiting.emplace(state); }, leaving},
      {"a fresh one taking in its first head, judged a token holder's", takingInItsFirstHead,
       [](ConnectionState& state, Waiting&) { return state.Judge(Deadline::max()); }},
      {"a fresh one taking in its first head, judged a stranger's", takingInItsFirstHead,
       [](ConnectionState& state, Waiting&) { return state.Judge(std::nullopt); }},
      {"a stranger's taking in its next head, judged",
       [](ConnectionState& state, Waiting&) {
         { const ConnectionState::Waiting firstRead(state); }
         state.BeginRequest();
         EXPECT_TRUE(state.Judge(std::nullopt));
         state.EndRequest(0, Deadline::clock::now());
         { const ConnectionState::Waiting nextRead(state); }
         state.BeginRequest();
       },
       [](ConnectionState& state, Waiting&) { return state.Judge(Deadline::max()); }},
      {"a stranger's request whose turn comes", awaitingItsTurn, leaving},
      {"a stranger's request whose turn comes, which waits again", awaitingItsTurn,
       [](ConnectionState& state, Waiting& waiting) {
         const bool left = waiting->Leave();
         waiting.emplace(state);
         return left;
       }},
      {"a token holder's idle one, whose next request comes",
       [](ConnectionState& state, Waiting& waiting) {
         { const ConnectionState::Waiting firstRead(state); }
         state.BeginRequest();
         EXPECT_TRUE(state.Judge(Deadline::max()));
         state.EndRequest(0, Deadline::clock::now());
         waiting.emplace(state);
       },
       leaving},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    for (const bool closedFirst : {false, true}) {
      SCOPED_TRACE(closedFirst ? "closed first" : "its step first");
      ConnectionState state;
      Waiting waiting;
      row.reach(state, waiting);
      const std::optional<ConnectionState::Look> look = state.Closable(Deadline::clock::now());
      ASSERT_TRUE(look);
      if (closedFirst) {
        EXPECT_TRUE(state.Close(*look));
        EXPECT_FALSE(row.step(state, waiting));
      } else {
        EXPECT_TRUE(row.step(state, waiting));
        EXPECT_FALSE(state.Close(*look));
      }
      EXPECT_EQ(state.IsClosing(), closedFirst);
      EXPECT_EQ(state.Closing().stop_requested(), closedFirst);
    }
  }
}

// Its thread may yet have to read what has come: the socket holds it.
TEST(ConnectionStates, ATokenHoldersIdleOneMayNotBeClosedOnceItsNextRequestHasReachedItsSocket) {
  const StopSignal stop;
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  Socket socket{Common::FileDescriptor(pair[0]), "", stop};
  const Common::FileDescriptor client(pair[1]);
  const Deadline now = Deadline::clock::now();
  for (const bool holds : {true, false}) {
    SCOPED_TRACE(holds ? "a token holder's" : "a stranger's");
    ConnectionState state;
    state.Attach(socket);
    state.BeginRequest();
    EXPECT_TRUE(state.Judge(holds ? std::optional(Deadline::max()) : std::nullopt));
    state.EndRequest(0, now);
    const ConnectionState::Waiting waiting(state);
    EXPECT_TRUE(state.Closable(now));
    ASSERT_EQ(send(client.Get(), "G", 1, 0), 1);
    EXPECT_EQ(state.Closable(now).has_value(), !holds);
    // Once read, it is under way only when its thread says so.
    char first;
    ASSERT_EQ(socket.Read({&first, 1}, Deadline::max()), 1u);
    EXPECT_TRUE(state.Closable(now));
    state.Detach();
  }
}

TEST(ConnectionStates, AStrangersGoesFirstThenTheOneThatHasWaitedLongest) {
  const auto holding = [](ConnectionState& state) {
    state.BeginRequest();
    EXPECT_TRUE(state.Judge(Deadline::max()));
    state.EndRequest(0, Deadline::clock::now());
  };
  ConnectionState holder;
  holding(holder);
  LetTheClockMove();
  ConnectionState younger;
  LetTheClockMove();
  // A request begun does not count its wait again.
  younger.BeginRequest();
  ConnectionState youngest;
  LetTheClockMove();
  ConnectionState youngerHolder;
  holding(youngerHolder);
  const Deadline now = Deadline::clock::now();
  EXPECT_LT(younger.Closable(now)->rank, holder.Closable(now)->rank);
  EXPECT_LT(younger.Closable(now)->rank, youngest.Closable(now)->rank);
  EXPECT_LT(holder.Closable(now)->rank, youngerHolder.Closable(now)->rank);
  // A wait begun again is counted from then.
  LetTheClockMove();
  younger.EndRequest(0, Deadline::clock::now());
  EXPECT_LT(youngest.Closable(now)->rank, younger.Closable(now)->rank);
  holding(youngerHolder);
  EXPECT_LT(holder.Closable(now)->rank, youngerHolder.Closable(now)->rank);
  holding(holder);
  EXPECT_LT(youngerHolder.Closable(now)->rank, holder.Closable(now)->rank);
}

TEST(IntervalCounts, TheFirstIsReportedAtOnceThenAtMostOnceAnIntervalWithTheCountSince) {
  IntervalCount count(std::chrono::seconds(1));
  const std::pair<int, std::size_t> cases[] = {
      {0, 1}, {0, 0}, {500, 0}, {999, 0}, {1000, 4}, {1500, 0}, {4000, 2}, {4001, 0},
  };
  for (const auto& [milliseconds, reported] : cases) {
    EXPECT_EQ(count.Add(Deadline(std::chrono::milliseconds(milliseconds))), reported)
        << milliseconds;
  }
}

}  // namespace
}  // namespace Host
