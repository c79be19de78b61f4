#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/types.h>

#include "common/thread/lock.h"
#include "jwt/token.h"

namespace Network::JWT {

using Key = std::shared_ptr<EVP_PKEY>;
using Signature = std::vector<std::uint8_t>;

// Signs "<header>.<payload>", given as the token's base64url segments. EC signatures are in
// OpenSSL's DER form. Thread-safe. Throws kUnusableKey and kSignatureFailed.
class Algorithm {
 public:
  virtual ~Algorithm() = default;

  virtual Signature Sign(std::string_view header, std::string_view payload,
                         const Key& key) const = 0;
  virtual bool Verify(std::string_view header, std::string_view payload, const Signature& signature,
                      const Key& key) const = 0;
};

// True when the header names no algorithm. That algorithm's Verify accepts everything.
bool IsUnsigned(const Header& header);

// For the HS, RS and ES families with any SHA digest. Throws kUnsupportedAlgorithm.
std::shared_ptr<Algorithm> GetAlgorithm(const Header& header);

// An HMAC secret made ready once for the algorithm that it is meant for, so that signing and
// checking in that algorithm look nothing up. Thread-safe.
class HmacKey {
 public:
  // Throws kUnsupportedAlgorithm unless `alg` names an HS algorithm, and kUnusableKey.
  HmacKey(std::string alg, std::span<const std::uint8_t> secret);

  const std::string& Alg() const { return alg_; }
  // The same secret, for GetAlgorithm's algorithms.
  const Key& Get() const { return key_; }

  // As GetAlgorithm of Alg() does with Get(). Throws kSignatureFailed.
  Signature Sign(std::string_view header, std::string_view payload) const;
  bool Verify(std::string_view header, std::string_view payload, const Signature& signature) const;

 private:
  using MacContext = std::unique_ptr<EVP_MAC_CTX, void (*)(EVP_MAC_CTX*)>;

  // One that no other thread uses: an idle one, or else a new copy of the prepared one.
  MacContext TakeContext() const;

  const std::string alg_;
  Key key_;
  // Keyed once; each signature is computed on a copy, which keeps the key for the next.
  MacContext prepared_;
  mutable Common::PlainMutex mutex_;
  mutable std::vector<MacContext> idle_ ZQM_GUARDED_BY(mutex_);
};

}  // namespace Network::JWT
