#include "net/tls/openssl.h"

#include <openssl/err.h>

#include "net/errors.h"

namespace Http::Curl {

Common::Error MakeSslError(Common::LineTag where) {
  char reason[1024];
  ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
  ERR_clear_error();
  return {kTlsFailed, std::string("SSL: ") + reason, where};
}

bool DismissSslError(int library, int reason) {
  const unsigned long error = ERR_peek_last_error();
  if (ERR_GET_LIB(error) != library || ERR_GET_REASON(error) != reason) return false;
  ERR_clear_error();
  return true;
}

SslPtr<BIO> OpenBytes(std::string_view bytes) {
  SslPtr<BIO> bio(
      BIO_new_mem_buf(bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size())));
  if (!bio) throw MakeSslError();
  return bio;
}

}  // namespace Http::Curl
