// Real servers on the loopback interface.
#pragma once

#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/socket/socket.h"
#include "net/transport_records.h"
#include "tests/support/net/certificate.h"

namespace Testing {

// A free port of 127.0.0.1. It refuses connections until Listen, and never answers by itself.
class LoopbackPort : public Network::Socket {
 public:
  LoopbackPort();

  void Listen();
  std::uint16_t Number() const { return number_; }

 private:
  std::uint16_t number_ = 0;
};

// A whole response. Each of the `headers` ends with CR LF.
std::string HttpResponse(int status, const std::string& headers = "", const std::string& body = "");

// Speaks HTTP/1.1 and keeps its connections open. Thread-safe.
class TestServer {
 public:
  // Gets the request's bytes and gives those of the response, on the connection's thread.
  using Handler = std::function<std::string(const std::string& request)>;

  // With a chain, leaf first, it speaks TLS. Without a handler it answers 200.
  explicit TestServer(const std::vector<Certificate>& chain = {}, Handler handler = {});
  ~TestServer();

  // Before the first connection: agrees on HTTP/2, which it does not understand.
  void OfferHttp2();

  std::uint16_t Port() const { return port_.Number(); }
  Http::ServerAddress Address() const;
  std::vector<std::string> Requests() const;
  std::size_t CountConnections() const;

 private:
  void Accept();
  void Serve(int descriptor);

  const Handler handler_;
  std::shared_ptr<SSL_CTX> tls_;
  LoopbackPort port_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::list<Network::Socket> connections_;
  std::vector<std::jthread> workers_;
  std::jthread acceptor_;
};

}  // namespace Testing
