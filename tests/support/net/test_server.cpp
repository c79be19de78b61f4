#include "tests/support/net/test_server.h"

#include <netinet/in.h>

#include <csignal>
#include <stdexcept>

#include "net/tls/openssl.h"

namespace Testing {
namespace {

// The size of the first request in the bytes, or 0 while it is incomplete.
std::size_t MeasureRequest(const std::string& bytes) {
  constexpr std::string_view kEndOfHead = "\r\n\r\n";
  constexpr std::string_view kLength = "Content-Length: ";
  const std::size_t end = bytes.find(kEndOfHead);
  if (end == std::string::npos) return 0;
  std::size_t size = end + kEndOfHead.size();
  // Only a length inside the head counts; a match in the body, or none (npos), is not below `end`.
  // A head of 40 bytes with its blank line and a length of 5 makes 45, so 43 bytes received still
  // give 0.
  if (const std::size_t length = bytes.find(kLength); length < end) {
    size += std::stoul(bytes.substr(length + kLength.size()));
  }
  return size <= bytes.size() ? size : 0;
}

}  // namespace

LoopbackPort::LoopbackPort() : Socket(Network::CreateSocket(AF_INET, SOCK_STREAM, 0)) {
  // The port stays 0, so the kernel picks a free one at bind, and getsockname then reads it back
  // into `address`.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  auto* const generic = reinterpret_cast<sockaddr*>(&address);
  if (bind(GetDescriptor(), generic, size) != 0 ||
      getsockname(GetDescriptor(), generic, &size) != 0) {
    throw std::runtime_error("no free port");
  }
  number_ = ntohs(address.sin_port);
}

void LoopbackPort::Listen() { listen(GetDescriptor(), SOMAXCONN); }

std::string HttpResponse(int status, const std::string& headers, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " Reason: none\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TestServer::TestServer(const std::vector<Certificate>& chain, Handler handler)
    : handler_(std::move(handler)) {
  if (!chain.empty()) {
    tls_.reset(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    SSL_CTX_use_certificate(tls_.get(), chain.front().certificate.get());
    SSL_CTX_use_PrivateKey(tls_.get(), chain.front().key.get());
    for (std::size_t i = 1; i < chain.size(); ++i) {
      SSL_CTX_add1_chain_cert(tls_.get(), chain[i].certificate.get());
    }
  }
  port_.Listen();
  acceptor_ = std::jthread([this] { Accept(); });
}

TestServer::~TestServer() {
  // This makes the blocked accept4 fail, which ends the accept loop. After the join nothing adds
  // to `connections_`, so it is walked without the lock. Shutting those down ends the workers'
  // reads; `workers_` is declared after `connections_`, so the workers are joined before the
  // sockets are destroyed.
  shutdown(port_.GetDescriptor(), SHUT_RDWR);
  acceptor_.join();
  for (const Network::Socket& connection : connections_) {
    shutdown(connection.GetDescriptor(), SHUT_RDWR);
  }
}

void TestServer::OfferHttp2() {
  const SSL_CTX_alpn_select_cb_func select = [](SSL*, const unsigned char** name,
                                                unsigned char* size, auto, auto, void*) {
    *name = reinterpret_cast<const unsigned char*>("h2");
    *size = 2;
    return SSL_TLSEXT_ERR_OK;
  };
  // Needs a server made with a chain. Accept takes the same mutex before it starts a worker, so
  // workers of later connections see the callback.
  const std::scoped_lock lock(mutex_);
  SSL_CTX_set_alpn_select_cb(tls_.get(), select, nullptr);
}

Http::ServerAddress TestServer::Address() const {
  return {tls_ ? "https://127.0.0.1" : "http://127.0.0.1", Port()};
}

std::vector<std::string> TestServer::Requests() const {
  const std::scoped_lock lock(mutex_);
  return requests_;
}

std::size_t TestServer::CountConnections() const {
  const std::scoped_lock lock(mutex_);
  return connections_.size();
}

void TestServer::Accept() {
  // The workers inherit the mask. The process keeps the default, so the client is still tested.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);

  for (int next = 0;
       (next = accept4(port_.GetDescriptor(), nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
    const std::scoped_lock lock(mutex_);
    connections_.emplace_back(next);
    workers_.emplace_back([this, next] { Serve(next); });
  }
}

void TestServer::Serve(int descriptor) {
  // BIO_NOCLOSE leaves the descriptor to its entry in `connections_`, which the destructor still
  // uses.
  BIO* top = BIO_new_socket(descriptor, BIO_NOCLOSE);
  if (tls_) top = BIO_push(BIO_new_ssl(tls_.get(), /*client=*/0), top);
  const std::unique_ptr<BIO, decltype(&BIO_free_all)> stream(top, BIO_free_all);

  std::string pending;
  char buffer[4096];
  for (std::size_t count = 0; BIO_read_ex(top, buffer, sizeof buffer, &count) == 1;) {
    pending.append(buffer, count);
    // One read may bring several requests or part of one: whole ones are answered in order, and
    // the rest waits in `pending`.
    while (const std::size_t size = MeasureRequest(pending)) {
      const std::string request = pending.substr(0, size);
      pending.erase(0, size);
      {
        // Recorded before the response is sent, so a client that has its answer finds the request
        // in Requests. The lock ends before the handler runs, so a handler may call Requests
        // itself.
        const std::scoped_lock lock(mutex_);
        requests_.push_back(request);
      }
      const std::string response = handler_ ? handler_(request) : HttpResponse(200);
      BIO_write(top, response.data(), static_cast<int>(response.size()));
    }
  }
}

}  // namespace Testing
