#pragma once

#include <memory>
#include <string>

#include <openssl/types.h>

namespace Testing {

// A certificate with a fresh key, valid now.
struct Certificate {
  // Without an issuer it is self-signed.
  static Certificate MakeAuthority(const std::string& name, const Certificate* issuer = nullptr);
  // `altName` is such as "IP:127.0.0.1" or "DNS:localhost".
  Certificate IssueServer(const std::string& altName) const;

  std::string Pem() const;
  std::string Der() const;
  // The SHA-256 digest of the public key, as bytes and in the form of libcurl's pins.
  std::string KeyDigest() const;
  std::string Pin() const;

  std::shared_ptr<X509> certificate;
  std::shared_ptr<EVP_PKEY> key;
};

}  // namespace Testing
