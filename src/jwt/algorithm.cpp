#include "jwt/algorithm.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "common/error/error.h"
#include "common/errors.h"
#include "common/text/strings.h"
#include "jwt/errors.h"
#include "jwt/messages.h"

namespace Network::JWT {
namespace {

using Common::Error;
using Common::LineTag;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Digests are found by name only once they are loaded.
[[maybe_unused]] const int kCryptoIsLoaded =
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);

DigestContext NewContext(LineTag where = LineTag::Here()) {
  DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context) throw Error(Common::kOutOfMemory, where);
  return context;
}

void Check(int result, LineTag where = LineTag::Here()) {
  if (result != 1) throw Error(kSignatureFailed, SignatureFailedKey, where);
}

class NoneAlgorithm final : public Algorithm {
 public:
  Signature Sign(std::string_view, std::string_view, const Key&) const override { return {}; }
  bool Verify(std::string_view, std::string_view, const Signature&, const Key&) const override {
    return true;
  }
};

// With the key type "RSA" or "EC" it is that family's algorithm.
class OpenSSLAlgorithm : public Algorithm {
 public:
  OpenSSLAlgorithm(const EVP_MD* digest, const char* keyType)
      : digest_(digest), keyType_(keyType) {}

  Signature Sign(std::string_view header, std::string_view payload, const Key& key) const override {
    if (!IsKeySupported(key)) throw Error(kUnusableKey, UnusableKeyKey);
    const DigestContext context = NewContext();
    Check(EVP_DigestSignInit(context.get(), nullptr, digest_, nullptr, key.get()));
    for (const std::string_view piece : {header, std::string_view("."), payload}) {
      Check(EVP_DigestSignUpdate(context.get(), piece.data(), piece.size()));
    }
    std::size_t length = 0;
    Check(EVP_DigestSignFinal(context.get(), nullptr, &length));
    Signature signature(length);
    Check(EVP_DigestSignFinal(context.get(), signature.data(), &length));
    signature.resize(length);
    return signature;
  }

  bool Verify(std::string_view header, std::string_view payload, const Signature& signature,
              const Key& key) const override {
    const DigestContext context = NewContext();
    if (!key || EVP_DigestVerifyInit(context.get(), nullptr, digest_, nullptr, key.get()) != 1) {
      throw Error(kUnusableKey, UnusableKeyKey);
    }
    Check(EVP_DigestVerifyUpdate(context.get(), header.data(), header.size()));
    Check(EVP_DigestVerifyUpdate(context.get(), ".", 1));
    return EVP_DigestVerifyUpdate(context.get(), payload.data(), payload.size()) == 1 &&
           EVP_DigestVerifyFinal(context.get(), signature.data(), signature.size()) == 1;
  }

 private:
  // By name, because a key made by a provider may have no numeric id.
  bool IsKeySupported(const Key& key) const {
    return key && EVP_PKEY_is_a(key.get(), keyType_) == 1;
  }

  const EVP_MD* digest_;
  const char* keyType_;
};

class HMACAlgorithm final : public OpenSSLAlgorithm {
 public:
  explicit HMACAlgorithm(const EVP_MD* digest) : OpenSSLAlgorithm(digest, "HMAC") {}

  // Takes the same time whatever the signature holds.
  bool Verify(std::string_view header, std::string_view payload, const Signature& signature,
              const Key& key) const override {
    const Signature expected = Sign(header, payload, key);
    const bool sameLength = signature.size() == expected.size();
    const Signature& compared = sameLength ? signature : expected;
    return CRYPTO_memcmp(expected.data(), compared.data(), expected.size()) == 0 && sameLength;
  }
};

}  // namespace

bool IsUnsigned(const Header& header) {
  return header.alg.empty() || header.alg == "none" || header.alg == "NONE";
}

std::shared_ptr<Algorithm> GetAlgorithm(const Header& header) {
  if (IsUnsigned(header)) return std::make_shared<NoneAlgorithm>();

  const std::string& name = header.alg;
  const EVP_MD* digest = name.size() > 4 && Common::ToAsciiLower(name[1]) == 's'
                             ? EVP_get_digestbyname(("sha" + name.substr(2)).c_str())
                             : nullptr;
  if (digest != nullptr) {
    switch (Common::ToAsciiLower(name[0])) {
      case 'h':
        return std::make_shared<HMACAlgorithm>(digest);
      case 'r':
        return std::make_shared<OpenSSLAlgorithm>(digest, "RSA");
      case 'e':
        return std::make_shared<OpenSSLAlgorithm>(digest, "EC");
    }
  }
  throw Error(kUnsupportedAlgorithm, UnsupportedAlgorithmKey);
}

}  // namespace Network::JWT
