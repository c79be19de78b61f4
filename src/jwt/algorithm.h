#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <openssl/types.h>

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

}  // namespace Network::JWT
