// Ownership of OpenSSL's objects, and its errors as ours. For this folder's sources only.
#pragma once

#include <memory>
#include <string_view>

#include <openssl/ssl.h>

#include "common/error/error.h"

namespace Http::Curl {

struct SslDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
  void operator()(X509* certificate) const { X509_free(certificate); }
  void operator()(SSL* connection) const { SSL_free(connection); }
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

template <typename Object>
using SslPtr = std::unique_ptr<Object, SslDeleter>;

// kTlsFailed with the first error of this thread's queue, which it empties.
Common::Error MakeSslError(Common::LineTag where = Common::LineTag::Here());

// True when the newest error of the queue is that one; the queue is then emptied.
bool DismissSslError(int library, int reason);

// A reader of the bytes, which must outlive it. Throws kTlsFailed.
SslPtr<BIO> OpenBytes(std::string_view bytes);

}  // namespace Http::Curl
