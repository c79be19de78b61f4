#include <atomic>
#include <chrono>
#include <thread>

#include "common/error/error_text.h"
#include "common/text/utf8.h"
#include "tests/net/fixture.h"
#include "tests/support/capture.h"
#include "tests/support/environment.h"

namespace Http::Curl {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using Testing::HttpResponse;
using testing::Not;
using testing::Pair;
using testing::StartsWith;
using Testing::TestServer;
using CurlTransport = TransportFixture;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TestServer::Handler Answer(const std::string& response) {
  return [response](const std::string&) { return response; };
}

TestServer::Handler RedirectTo(const TestServer& target) {
  const auto [address, port] = target.Address();
  return Answer(HttpResponse(302, "Location: " + address + ':' + std::to_string(port) +
                                      "/next\r\nSet-Cookie: a=1\r\nOld: 1\r\n"));
}

TEST_F(CurlTransport, SendsEachMethodOverOneConnection) {
  const TestServer server(chain);
  const auto transport = Connect(server.Address());
  const struct {
    TransportResult (Transport::*send)(const TransportRequest&);
    const char* method;
    const char* body;
    const char* sent;
  } cases[] = {
      {&Transport::Head, "HEAD", "x", ""},      {&Transport::Get, "GET", "x", ""},
      {&Transport::Post, "POST", "x", "x"},     {&Transport::Post, "POST", "", ""},
      {&Transport::Put, "PUT", "x", "x"},       {&Transport::Patch, "PATCH", "x", "x"},
      {&Transport::Delete, "DELETE", "x", "x"}, {&Transport::Delete, "DELETE", "", ""},
  };
  for (const auto& [send, method, body, sent] : cases) {
    EXPECT_EQ(std::invoke(send, transport, TransportRequest{.body = Bytes(body)}).code, 200);
    EXPECT_THAT(server.Requests().back(), AllOf(StartsWith(method + std::string(" / ")),
                                                EndsWith(std::string("\r\n\r\n") + sent)));
  }
  EXPECT_THAT(server.Requests().back(), Not(HasSubstr("Content-Length")));

  transport->PostMultipart({}, {"", "unsent", "f.bin", "a/b", Bytes("data")});
  EXPECT_THAT(server.Requests().back(),
              HasSubstr("name=\"filepart\"; filename=\"f.bin\"\r\nContent-Type: a/b\r\n\r\ndata"));
  EXPECT_EQ(server.CountConnections(), 1U);
}

TEST_F(CurlTransport, BuildsTheUrlAndTheHeaders) {
  const TestServer server;
  for (const char* address : {"http://127.0.0.1/v", "http://127.0.0.1/v/"}) {
    for (const char* path : {"p", "/p"}) {
      Connect({address, server.Port()}, AuthorizationHeader{"Bearer", "t"})
          ->Get({.path = path,
                 .headers = {{"B", "2"}, {"A", "1"}},
                 .query = {{"login", "a b@c"}, {"k/", ""}}});
      EXPECT_THAT(server.Requests().back(),
                  AllOf(StartsWith("GET /v/p?k%2F=&login=a%20b%40c "),
                        HasSubstr("Authorization: Bearer t\r\nA: 1\r\nB: 2\r\n")));
    }
  }
  Connect(server.Address(), BasicCredentials{u"u", u"p"})->Get({});
  EXPECT_THAT(server.Requests().back(), HasSubstr("Authorization: Basic dTpw\r\n"));
}

TEST_F(CurlTransport, ReturnsAnyStatusAndKeepsCookiesWhenAsked) {
  const TestServer server(
      chain,
      Answer(HttpResponse(404, "N:  0 \r\nN: 12\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n", "no")));
  const auto transport = Connect(server.Address());
  const TransportResult result = transport->Get({.collectTimings = true});
  EXPECT_EQ(result.code, 404);
  EXPECT_EQ(result.body, Bytes("no"));
  EXPECT_THAT(result.headers, ElementsAre(Pair("Content-Length", "2"), Pair("N", "0, 12"),
                                          Pair("Set-Cookie", "a=1;b=2;")));
  EXPECT_EQ(result.server.port, server.Port());
  EXPECT_GT(result.timings.value().tlsHandshake, 0);

  EXPECT_FALSE(transport->Get({}).timings);
  EXPECT_THAT(server.Requests().back(), Not(HasSubstr("a=1")));
  options->EnableCookieEngine();
  transport->Get({});
  transport->Get({});
  EXPECT_THAT(server.Requests().back(), HasSubstr("a=1"));
}

TEST_F(CurlTransport, FollowsRedirectsButNotDownToPlainHttp) {
  const TestServer secure(chain);
  const TestServer plain;
  const TestServer toSecure(chain, RedirectTo(secure));
  const TestServer toPlain(chain, RedirectTo(plain));

  const TransportResult result = Connect(toSecure.Address())->Get({});
  EXPECT_THAT(secure.Requests(), ElementsAre(StartsWith("GET /next ")));
  EXPECT_THAT(result.headers, ElementsAre(Pair("Content-Length", "0"), Pair("Set-Cookie", "a=1;")));

  EXPECT_EQ(GetResultOf({"HTTPS://127.0.0.1", toPlain.Port()}), kUnsupportedProtocol);
  EXPECT_EQ(ResultOf({"HTTPS://127.0.0.1", toPlain.Port()}), kLeavesOrigin);
  // Each hop is judged by the one before it, not by the first.
  const TestServer lastHop;
  const TestServer secureHop(chain, RedirectTo(lastHop));
  const TestServer firstHop({}, RedirectTo(secureHop));
  EXPECT_EQ(GetResultOf(firstHop.Address()), kUnsupportedProtocol);
  EXPECT_THAT(secureHop.Requests(), ElementsAre(StartsWith("GET /next ")));
  EXPECT_EQ(lastHop.CountConnections(), 0U);
  options->SetDefaultProtocol("https");
  EXPECT_EQ(GetResultOf({"127.0.0.1", toPlain.Port()}), kUnsupportedProtocol);
  EXPECT_EQ(plain.CountConnections(), 0U);

  // The default protocol is only what an address without a scheme gets.
  const TestServer fromPlain({}, RedirectTo(plain));
  EXPECT_EQ(Connect({"http://127.0.0.1", fromPlain.Port()})->Get({}).code, 200);
  options->SetDefaultProtocol("");
  EXPECT_EQ(Connect(fromPlain.Address())->Get({}).code, 200);
  EXPECT_EQ(TransportFactory(nullptr).Create(fromPlain.Address(), BasicCredentials{})->Get({}).code,
            302);
}

// The redirect that is judged is the one that is followed, however the answer names it.
TEST_F(CurlTransport, CarriesABodyOrCredentialsAcrossARedirectOnlyWithinTheOrigin) {
  const std::vector<Testing::Certificate> named = {middle.IssueServer("IP:127.0.0.1,DNS:localhost"),
                                                   middle};
  const TestServer other(named);
  const auto [otherAddress, otherPort] = other.Address();
  std::atomic<std::uint32_t> ownPort = 0;
  const auto redirect = [&](std::string locations) {
    return [&ownPort, locations](const std::string& request) {
      if (!request.starts_with("POST / ") && !request.starts_with("GET / ")) {
        return HttpResponse(200);
      }
      std::string headers = locations;
      for (std::size_t at = 0; (at = headers.find("OWN", at)) != std::string::npos;) {
        headers.replace(at, 3, std::to_string(ownPort.load()));
      }
      return HttpResponse(307, headers);
    };
  };
  const auto location = [](const std::string& target) { return "Location: " + target + "\r\n"; };
  const std::string toOther = location(otherAddress + ':' + std::to_string(otherPort) + "/next");
  const std::string toOwn = location("https://127.0.0.1:OWN/next");
  const struct {
    std::string locations;
    bool sameOrigin;
  } targets[] = {
      {location("/next"), true},
      {toOwn, true},
      {location("HTTPS://127.0.0.1:OWN/next"), true},
      {toOther, false},
      {location("https://localhost:" + std::to_string(otherPort) + "/next"), false},
      {location("https://localhost:OWN/next"), false},
      {location("//127.0.0.1:" + std::to_string(otherPort) + "/next"), false},
      // libcurl would follow the first that is not empty.
      {toOther + location("/next"), false},
      {toOther + "Location:\r\n", false},
      {toOther + toOwn, false},
      {"Location:\r\n" + toOther, false},
      {location("/next") + toOther, true},
  };
  for (const auto& [locations, sameOrigin] : targets) {
    SCOPED_TRACE(locations);
    const TestServer server(named, redirect(locations));
    ownPort = server.Port();
    const auto followed = [&] {
      std::size_t count = 0;
      for (const TestServer* each : {&server, &other}) {
        count += std::ranges::count_if(each->Requests(), [](const std::string& request) {
          return request.find(" /next ") != std::string::npos;
        });
      }
      return count;
    };
    const auto sends = [&](const std::unique_ptr<Transport>& transport, bool withBody,
                           std::map<std::string, std::string> headers = {},
                           bool staysInOrigin = false) {
      const std::size_t before = followed();
      const TransportRequest request{.headers = std::move(headers),
                                     .body = Bytes(withBody ? "password=SECRET" : ""),
                                     .staysInOrigin = staysInOrigin};
      const Common::Error error = Testing::ThrownBy(
          [&] { return withBody ? transport->Post(request) : transport->Get(request); });
      EXPECT_EQ(followed(), before + (error.IsSuccess() ? 1 : 0));
      if (error.IsFailure()) {
        EXPECT_TRUE(Testing::HasCode(error.GetCause(), kRedirectLeavesOrigin));
        EXPECT_EQ(error.GetNumber("curlResult"), kNoFailure);
      }
      return error.IsSuccess();
    };
    const auto plain = Connect(server.Address());
    EXPECT_TRUE(sends(plain, /*withBody=*/false));
    EXPECT_EQ(sends(plain, /*withBody=*/false, {}, /*staysInOrigin=*/true), sameOrigin);
    EXPECT_EQ(sends(plain, /*withBody=*/true), sameOrigin);
    EXPECT_EQ(sends(plain, /*withBody=*/false, {{"Cookie", "s=SECRET"}}), sameOrigin);
    EXPECT_EQ(sends(Connect(server.Address(), BasicCredentials{u"u", u"SECRET"}), false),
              sameOrigin);
    EXPECT_EQ(sends(Connect(server.Address(), AuthorizationHeader{"Bearer", "SECRET"}), false),
              sameOrigin);
    EXPECT_EQ(sends(Connect({"https://u:SECRET@127.0.0.1", server.Port()}), false), sameOrigin);
  }
  for (const std::string& request : other.Requests()) {
    EXPECT_THAT(request, Not(HasSubstr("SECRET")));
    EXPECT_THAT(request, Not(HasSubstr("Authorization")));
  }
  EXPECT_FALSE(other.Requests().empty());
}

TEST_F(CurlTransport, FollowsEachRedirectWithItsMethodAndBodyAndGivesOnlyTheLastAnswer) {
  for (const int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    const TestServer server(chain, [status](const std::string& request) {
      return request.find(" /next ") != std::string::npos
                 ? HttpResponse(200, "", "last")
                 : HttpResponse(status, "Location: /next\r\n", "redirect's own");
    });
    const auto transport = Connect(server.Address());
    EXPECT_EQ(transport->Get({}).body, Bytes("last"));
    const TransportResult result = transport->Post({.body = Bytes("sent")});
    EXPECT_EQ(result.code, 200);
    EXPECT_EQ(result.body, Bytes("last"));
    EXPECT_THAT(server.Requests().back(), AllOf(StartsWith("POST /next "), EndsWith("sent")));
  }
}

TEST_F(CurlTransport, NamesARefusedRedirectWithoutItsPasswords) {
  const TestServer other(chain);
  const std::string target =
      "https://u:SECRET@127.0.0.1:" + std::to_string(other.Port()) + "/next?a=1&password=SECRET";
  const TestServer server(chain, Answer(HttpResponse(302, "Location: " + target + "\r\n")));
  const Common::Error error =
      Testing::ThrownBy([&] { return Connect(server.Address())->Post({.body = Bytes("b")}); });
  EXPECT_TRUE(Testing::HasCode(error.GetCause(), kRedirectLeavesOrigin));
  EXPECT_THAT(Common::ConvertToUtf8(Common::FormatErrorChain(error)),
              AllOf(HasSubstr("another origin with the body or the credentials: https://u:***@"),
                    HasSubstr("/next?a=1&password=***"), Not(HasSubstr("SECRET"))));
  EXPECT_TRUE(other.Requests().empty());
}

// Each answer takes a tenth of the time-out, so only a time-out that is not renewed at each
// redirect runs out before the redirects do.
TEST_F(CurlTransport, OneTimeOutCoversAllTheRedirects) {
  const TestServer slowLoop(chain, [](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return HttpResponse(302, "Location: /again\r\n");
  });
  options->SetTotalTimeout(std::chrono::seconds(1));
  EXPECT_EQ(GetResultOf(slowLoop.Address()), kTimedOut);
  EXPECT_LT(slowLoop.Requests().size(), 20U);
}

// A redirect that comes late leaves the next hop only what is left of the time-out: the two answers
// together take longer than it, each alone does not. However slow the machine, the request times
// out.
TEST_F(CurlTransport, AHopAfterASlowRedirectHasOnlyTheRestOfTheTimeOut) {
  const auto after = [](std::chrono::milliseconds delay, const TestServer::Handler& answer) {
    return [delay, answer](const std::string& request) {
      std::this_thread::sleep_for(delay);
      return answer(request);
    };
  };
  const TestServer slowTarget(chain,
                              after(std::chrono::milliseconds(1500), Answer(HttpResponse(200))));
  const TestServer slowRedirect(chain,
                                after(std::chrono::milliseconds(1200), RedirectTo(slowTarget)));
  options->SetTotalTimeout(std::chrono::seconds(2));
  EXPECT_EQ(GetResultOf(slowRedirect.Address()), kTimedOut);
}

TEST_F(CurlTransport, FollowsALoopOfRedirectsOnlySoFar) {
  const TestServer loop(chain, Answer(HttpResponse(302, "Location: /again\r\n")));
  const Common::Error error = Testing::ThrownBy([&] { return Connect(loop.Address())->Get({}); });
  EXPECT_EQ(error.GetNumber("curlResult"), kRedirectFailed);
  EXPECT_EQ(loop.Requests().size(), 31U);
  EXPECT_EQ(loop.CountConnections(), 1U);
}

TEST_F(CurlTransport, RefusesUnsafeRequestsBeforeConnecting) {
  const ServerAddress file{"file://" + caFile + '#', 443};
  EXPECT_EQ(ResultOf(file), kUnsupportedProtocol);
  EXPECT_EQ(ResultOf(*TransportFactory(nullptr).Create(file, BasicCredentials{})),
            kUnsupportedProtocol);

  const TestServer server;
  const auto transport = Connect(server.Address());
  for (const std::string& text :
       {std::string("a\rb"), std::string("a\nb"), std::string("a\0b", 3)}) {
    EXPECT_EQ(ResultOf(*transport, {.headers = {{"Name", text}}}), kBadArgument);
    EXPECT_EQ(ResultOf(*transport, {.headers = {{text, "value"}}}), kBadArgument);
    EXPECT_EQ(ResultOf(*Connect(server.Address(), AuthorizationHeader{"Bearer", text})),
              kBadArgument);
  }
  EXPECT_EQ(ResultOf({"http://127.0.0.1", 0x10000U + server.Port()}), kBadArgument);
  EXPECT_EQ(server.CountConnections(), 0U);
  EXPECT_EQ(ResultOf(*transport), kNoFailure);
}

TEST_F(CurlTransport, DescribesAFailureOrHandsItToTheCompletion) {
  const Testing::LoopbackPort closed;
  const Testing::LogCapture log(Common::kLogInfo);
  const auto transport = Connect({"https://127.0.0.1", closed.Number()});
  const Common::Error error = Testing::ThrownBy([&] { return transport->Get({.path = "p"}); });
  EXPECT_STREQ(error.GetFieldNames(), "requestType,uri,host,port,curlResult,$module");
  EXPECT_STREQ(error.GetString("uri"), "https://127.0.0.1/p");
  EXPECT_EQ(error.GetCause().GetCode(), LibraryCode(kCouldNotConnect));
  EXPECT_THAT(Common::ConvertToUtf8(error.GetCause().GetText()),
              HasSubstr("https://127.0.0.1:" + std::to_string(closed.Number())));
  EXPECT_THAT(log.Text(), AllOf(HasSubstr("] +GET https://127.0.0.1/p"), Not(HasSubstr("] -GET"))));

  std::vector<std::pair<std::uint32_t, std::int64_t>> outcomes;
  const TransportRequest request{.completion = [&](const Common::Error& outcome, auto& result) {
    outcomes.emplace_back(outcome.GetCode(), result.code);
  }};
  const TestServer server;
  EXPECT_EQ(transport->Get(request).code, 100);
  EXPECT_EQ(Connect(server.Address())->Get(request).code, 100);
  options->SetCaProvider([]() -> std::vector<CaData> { throw Common::Error(kTlsFailed); });
  EXPECT_EQ(transport->Get(request).code, 100);
  EXPECT_THAT(outcomes, ElementsAre(Pair(kRequestFailed, 0), Pair(0, 200), Pair(kTlsFailed, 0)));
}

TEST_F(CurlTransport, GivesUpOnASilentServer) {
  const TestServer silent(chain, Answer(""));
  const auto transport = Connect(silent.Address());
  EXPECT_EQ(ResultOf(*transport,
                     {.progress = [](auto, auto, auto, auto, bool& cancel) { cancel = true; }}),
            kAborted);
  EXPECT_EQ(ResultOf(*transport, {.progress = [](auto&&...) { throw std::bad_alloc(); }}),
            kAborted);
  options->SetTotalTimeout(std::chrono::seconds(1));
  EXPECT_EQ(ResultOf(*transport), kTimedOut);
}

TEST_F(CurlTransport, UsesOnlyTheConfiguredProxyAndNotForLoopback) {
  const TestServer proxy;
  const TestServer direct;
  const Testing::LoopbackPort closed;
  const ServerAddress remote{"http://127.0.0.2", closed.Number()};
  const std::string proxyText = "127.0.0.1:" + std::to_string(proxy.Port());
  const Testing::ScopedEnvironment variable("http_proxy", proxyText.c_str());
  EXPECT_EQ(ResultOf(remote), kCouldNotConnect);

  options->SetProxy({.Host = "127.0.0.1", .Port = proxy.Port(), .Login = "u", .Password = "p"});
  EXPECT_EQ(ResultOf(remote), kNoFailure);
  EXPECT_EQ(ResultOf(direct.Address()), kNoFailure);
  EXPECT_THAT(proxy.Requests(), ElementsAre(AllOf(StartsWith("POST http://127.0.0.2:"),
                                                  HasSubstr("Proxy-Authorization: Basic dTpw"))));
}

TEST_F(CurlTransport, ServesSeveralThreads) {
  const TestServer echo(chain, [](const std::string& request) {
    return HttpResponse(200, "Set-Cookie: a=1\r\n", request.substr(request.size() - 1));
  });
  std::atomic<int> loads = 0;
  options->SetCaProvider([&] { return ++loads, std::vector{root.Der()}; });
  const auto transport = Connect(echo.Address());
  {
    std::vector<std::jthread> threads;
    for (const char* name : {"a", "b", "c", "d"}) {
      threads.emplace_back([&, body = Bytes(name)] {
        for (int i = 0; i < 25; ++i) EXPECT_EQ(transport->Post({.body = body}).body, body);
      });
    }
  }
  EXPECT_EQ(loads, 1);
}

TEST_F(CurlTransport, LogsNoSecret) {
  options->EnableCookieEngine();
  const Testing::LogCapture log;
  const auto handler = [](const std::string& request) {
    return request.starts_with("POST /first")
               ? HttpResponse(302, "Location: /second\r\nset-cookie: c=SECRET;\r\n x=SECRET\r\n")
               : HttpResponse(200, "Set-Cookie: d=SECRET\r\n", "SECRET");
  };
  const TestServer server(chain, handler);
  std::string longToken;
  while (longToken.size() < 100'000) longToken += "SECRET";
  const TransportRequest request{
      .path = "first", .headers = {{"COOKIE", "e=SECRET"}}, .body = Bytes("password=SECRET")};
  Connect({"https://user:SECRET@127.0.0.1", server.Port()})->Post(request);
  Connect(server.Address(), AuthorizationHeader{"Bearer", longToken})->Post(request);
  Connect(server.Address())->Get({.path = "first", .query = {{"a", "1"}, {"Password", "SECRET"}}});

  const Testing::LoopbackPort closed;
  const Common::Error error = Testing::ThrownBy([&] {
    return Connect({"https://user:SECRET@127.0.0.1", closed.Number()})->Get({});
  });
  EXPECT_THAT(Common::ConvertToUtf8(Common::FormatErrorChain(error)),
              AllOf(HasSubstr("https://user:***@127.0.0.1"), Not(HasSubstr("SECRET"))));

  // Under HTTP/2 libcurl repeats the headers as information.
  TestServer second(chain, Answer(""));
  second.OfferHttp2();
  const auto cancelOnceSent = [&](auto, auto, auto, auto, bool& cancel) {
    cancel = log.Text().find("[authorization") != std::string::npos;
  };
  EXPECT_EQ(ResultOf(*Connect(second.Address(), AuthorizationHeader{"Bearer", "SECRET"}),
                     {.progress = cancelOnceSent}),
            kAborted);

  const TestServer proxy({}, Answer(HttpResponse(403)));
  options->SetProxy(
      {.Host = "127.0.0.1", .Port = proxy.Port(), .Login = "u", .Password = "SECRET"});
  EXPECT_NE(ResultOf({"https://127.0.0.2", 443}), kNoFailure);

  const std::string text = log.Text();
  for (const char* shown :
       {"=> Send header: POST /second", "<= Recv header: Location: /second", "Proxy-Authorization",
        "/first?Password=***&a=1 HTTP/1.1", "/first?Password=***&a=1, code: 200",
        "== Info: Added cookie", "<= Recv SSL data: ", ", code: 200, elapsed"}) {
    EXPECT_THAT(text, HasSubstr(shown));
  }
  // The last two are the basic credentials in base64.
  for (const char* secret : {"SECRET", "dXNlcjpTRUNSRVQ", "dTpTRUNSRVQ"}) {
    EXPECT_THAT(text, Not(HasSubstr(secret)));
  }
}

}  // namespace
}  // namespace Http::Curl
