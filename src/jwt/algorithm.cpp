/*
 * Signs and verifies a token's header and payload segments with OpenSSL. GetAlgorithm turns the
 * header's algorithm name into a digest and a key family, and the algorithm that it returns makes
 * a new digest context for each call. HMAC is verified by signing again and comparing, RSA and EC
 * by OpenSSL's own verification. HmacKey does the HMAC work for one name and one secret with
 * contexts that are keyed once and then reused from a list under a mutex. A key that cannot be
 * used is thrown as an Error, while a signature that does not match gives false.
 */
#include "jwt/algorithm.h"

#include <openssl/core_names.h>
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

// OpenSSL reports a failure as 0 or as a negative number, so a test for nonzero would let some
// failures pass.
void Check(int result, LineTag where = LineTag::Here()) {
  if (result != 1) throw Error(kSignatureFailed, SignatureFailedKey, where);
}

// Takes the same time whatever the received signature holds.
bool Matches(const Signature& expected, const Signature& received) {
  // CRYPTO_memcmp reads expected.size() bytes from both sides, so a received signature of another
  // length must not reach it. With 32 bytes expected and 20 received, `expected` is compared with
  // itself, and sameLength then makes the result false.
  const bool sameLength = received.size() == expected.size();
  const Signature& compared = sameLength ? received : expected;
  return CRYPTO_memcmp(expected.data(), compared.data(), expected.size()) == 0 && sameLength;
}

// "HS256" gives "sha256". The name must have at least two characters, or substr throws;
// GetAlgorithm tests the length before it calls this.
std::string DigestName(const std::string& alg) { return "sha" + alg.substr(2); }

// The signature is empty, so a token encoded with it ends in a dot. Verify tells nothing about the
// token, so a caller that needs a signature must ask IsUnsigned first.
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
    // Feeding the pieces in turn signs the joined text without building it.
    for (const std::string_view piece : {header, std::string_view("."), payload}) {
      Check(EVP_DigestSignUpdate(context.get(), piece.data(), piece.size()));
    }
    // The first final call, without a buffer, gives only the greatest length. A DER signature of
    // an EC key may turn out shorter, so the second call's length cuts the buffer down.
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
    // A mismatch gives 0 and a signature that cannot be parsed may give a negative number; the
    // comparison with 1 makes both false instead of an exception.
    return EVP_DigestVerifyUpdate(context.get(), payload.data(), payload.size()) == 1 &&
           EVP_DigestVerifyFinal(context.get(), signature.data(), signature.size()) == 1;
  }

 private:
  // By name, because a key made by a provider may have no numeric id.
  bool IsKeySupported(const Key& key) const {
    return key && EVP_PKEY_is_a(key.get(), keyType_) == 1;
  }

  // Neither pointer is owned. The digest belongs to OpenSSL and the key type is a string literal,
  // so both outlive the algorithm.
  const EVP_MD* digest_;
  const char* keyType_;
};

class HMACAlgorithm final : public OpenSSLAlgorithm {
 public:
  explicit HMACAlgorithm(const EVP_MD* digest) : OpenSSLAlgorithm(digest, "HMAC") {}

  // OpenSSL's verify calls do not support HMAC, so the signature is computed again. Sign also
  // refuses a key of another type, so an RSA key under "HS256" throws kUnusableKey.
  bool Verify(std::string_view header, std::string_view payload, const Signature& signature,
              const Key& key) const override {
    return Matches(Sign(header, payload, key), signature);
  }
};

}  // namespace

// Only these spellings count. "None" is not among them, and GetAlgorithm then throws for it, as it
// has only four characters.
bool IsUnsigned(const Header& header) {
  return header.alg.empty() || header.alg == "none" || header.alg == "NONE";
}

std::shared_ptr<Algorithm> GetAlgorithm(const Header& header) {
  if (IsUnsigned(header)) return std::make_shared<NoneAlgorithm>();

  const std::string& name = header.alg;
  // The length is tested first, so that name[1] and DigestName stay in range. "RS256" looks up
  // "sha256" and goes on to 'r'. "RS999" finds no digest, and "PS256" finds one but has no case
  // below, so both end in the throw.
  const EVP_MD* digest = name.size() > 4 && Common::ToAsciiLower(name[1]) == 's'
                             ? EVP_get_digestbyname(DigestName(name).c_str())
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

HmacKey::HmacKey(std::string alg, std::span<const std::uint8_t> secret)
    : alg_(std::move(alg)), prepared_(nullptr, EVP_MAC_CTX_free) {
  // Called only for its throw on a name that is not supported. An empty name passes it, and
  // IsUnsigned then refuses that name before alg_[0] is read.
  GetAlgorithm({.alg = alg_});
  if (IsUnsigned({.alg = alg_}) || Common::ToAsciiLower(alg_[0]) != 'h') {
    throw Error(kUnsupportedAlgorithm, UnsupportedAlgorithmKey);
  }
  key_.reset(EVP_PKEY_new_raw_private_key(EVP_PKEY_HMAC, nullptr, secret.data(), secret.size()),
             EVP_PKEY_free);
  const std::unique_ptr<EVP_MAC, void (*)(EVP_MAC*)> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr),
                                                         EVP_MAC_free);
  if (mac) prepared_.reset(EVP_MAC_CTX_new(mac.get()));
  // The parameter keeps only a pointer to this string, so it must live until EVP_MAC_init returns.
  // The size 0 lets OpenSSL measure it by its NUL.
  std::string digest = DigestName(alg_);
  const OSSL_PARAM parameters[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest.data(), 0),
      OSSL_PARAM_construct_end()};
  if (!key_ || !prepared_ ||
      EVP_MAC_init(prepared_.get(), secret.data(), secret.size(), parameters) != 1) {
    throw Error(kUnusableKey, UnusableKeyKey);
  }
}

// The lock covers only the list. The copy is made outside it, which works because prepared_ does
// not change after the constructor. A context is added only when none is idle, so the list grows
// no longer than the number of signatures once computed at the same time.
HmacKey::MacContext HmacKey::TakeContext() const {
  {
    const Common::ScopedLock lock(mutex_);
    if (!idle_.empty()) {
      MacContext context = std::move(idle_.back());
      idle_.pop_back();
      return context;
    }
  }
  MacContext context(EVP_MAC_CTX_dup(prepared_.get()), EVP_MAC_CTX_free);
  if (!context) throw Error(Common::kOutOfMemory);
  return context;
}

Signature HmacKey::Sign(std::string_view header, std::string_view payload) const {
  MacContext context = TakeContext();
  // Without a key it starts afresh with the one that it has.
  Check(EVP_MAC_init(context.get(), nullptr, 0, nullptr));
  for (const std::string_view piece : {header, std::string_view("."), payload}) {
    Check(EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(piece.data()),
                         piece.size()));
  }
  Signature signature(EVP_MAC_CTX_get_mac_size(context.get()));
  std::size_t length = 0;
  Check(EVP_MAC_final(context.get(), signature.data(), &length, signature.size()));
  signature.resize(length);
  // The context goes back only when the signature is finished. If a step above throws, it is freed
  // instead, so a half-used one never becomes idle.
  const Common::ScopedLock lock(mutex_);
  idle_.push_back(std::move(context));
  return signature;
}

bool HmacKey::Verify(std::string_view header, std::string_view payload,
                     const Signature& signature) const {
  return Matches(Sign(header, payload), signature);
}

}  // namespace Network::JWT
