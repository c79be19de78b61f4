#include "net/tls/key_probe.h"

#include <poll.h>

#include <openssl/err.h>
#include <openssl/sha.h>

#include "common/text/hex.h"
#include "net/socket/tcp_socket.h"
#include "net/tls/openssl.h"

namespace Network {
namespace {

using Http::Curl::SslPtr;

constexpr std::size_t kMaxKeySize = 65535;

// Empty when the certificate has no key that can be encoded.
std::string DigestPublicKey(const X509* certificate) {
  const EVP_PKEY* const key = X509_get0_pubkey(certificate);
  const SslPtr<BIO> buffer(BIO_new(BIO_s_mem()));
  if (key == nullptr || !buffer || i2d_PUBKEY_bio(buffer.get(), key) != 1) return {};

  unsigned char* der = nullptr;
  const auto size = static_cast<std::size_t>(BIO_get_mem_data(buffer.get(), &der));
  unsigned char digest[SHA256_DIGEST_LENGTH];
  if (SHA256(der, std::min(size, kMaxKeySize), digest) == nullptr) return {};

  std::string text;
  Common::AppendHexBytes(text, digest);
  return text;
}

int PinnedKeyVerifyCallback(int /*verdict*/, X509_STORE_CTX* store) noexcept {
  const auto* const connection =
      static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto& pins = *static_cast<std::string*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(connection)));
  try {
    const std::string pin = DigestPublicKey(X509_STORE_CTX_get_current_cert(store));
    if (!pin.empty() && pins.find(pin) == std::string::npos) pins += pins.empty() ? pin : '+' + pin;
  } catch (const std::bad_alloc&) {
    // Must not unwind through OpenSSL. The key counts as one that cannot be encoded.
  }
  return 1;
}

// The bytes pass through memory, because OpenSSL's own socket writes raise SIGPIPE.
void RunHandshake(SSL& connection, TCPSocket& socket, Deadline deadline) {
  BIO* const incoming = BIO_new(BIO_s_mem());
  BIO* const outgoing = BIO_new(BIO_s_mem());
  SSL_set_bio(&connection, incoming, outgoing);
  if (incoming == nullptr || outgoing == nullptr) return;

  char buffer[16 * 1024];
  for (;;) {
    ERR_clear_error();
    const int state = SSL_get_error(&connection, SSL_connect(&connection));
    for (std::size_t count = 0; BIO_read_ex(outgoing, buffer, sizeof buffer, &count) == 1;) {
      if (!socket.Send({buffer, count}, {}, {})) return;
    }
    if (state != SSL_ERROR_WANT_READ || !WaitForEvent(socket, POLLIN, deadline)) return;
    const std::size_t count = socket.Receive(buffer, {}, /*allowPartial=*/true);
    if (count == 0 || BIO_write(incoming, buffer, static_cast<int>(count)) <= 0) return;
  }
}

}  // namespace

std::string ProbePublicKeys(const std::string& host, std::uint32_t port,
                            std::chrono::milliseconds timeout) {
  std::string pins;
  TCPSocket socket(host.c_str(), port, static_cast<std::uint32_t>(timeout.count()));
  if (!socket.IsOpen()) return pins;

  if (const SslPtr<SSL_CTX> context{SSL_CTX_new(TLS_client_method())}) {
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, PinnedKeyVerifyCallback);
    SSL_CTX_set_app_data(context.get(), &pins);
    if (const SslPtr<SSL> connection{SSL_new(context.get())}) {
      RunHandshake(*connection, socket, Deadline::clock::now() + timeout);
    }
  }
  ERR_clear_error();
  return pins;
}

}  // namespace Network
