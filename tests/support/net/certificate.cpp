/*
 * Builds short-lived X.509 certificates, each with a new P-256 key, and gives them out as PEM,
 * DER, key digest or pin. Make does the building; MakeAuthority and IssueServer choose the name,
 * the issuer and the one extension. Written turns what OpenSSL writes to a memory BIO into a
 * string.
 */
#include "tests/support/net/certificate.h"

#include <openssl/sha.h>
#include <openssl/x509v3.h>

#include "net/tls/ca_certificates.h"
#include "net/tls/openssl.h"

namespace Testing {
namespace {

Certificate Make(const std::string& name, const Certificate* issuer, int extensionId,
                 const std::string& extensionValue) {
  Certificate made{{X509_new(), X509_free}, {EVP_EC_gen("P-256"), EVP_PKEY_free}};
  // A self-signed certificate is its own issuer: the issuer name and the signing key below then
  // come from `made`. The subject therefore has to be set before the issuer name is copied from
  // it.
  if (issuer == nullptr) issuer = &made;
  X509* const x509 = made.certificate.get();
  X509_set_version(x509, X509_VERSION_3);
  X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
  X509_set_pubkey(x509, made.key.get());
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x509), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
  X509_set_issuer_name(x509, X509_get_subject_name(issuer->certificate.get()));
  X509_EXTENSION* const extension =
      X509V3_EXT_conf_nid(nullptr, nullptr, extensionId, extensionValue.c_str());
  X509_add_ext(x509, extension, -1);
  X509_EXTENSION_free(extension);
  // The signature covers the fields set above, so signing comes last.
  if (X509_sign(x509, issuer->key.get(), EVP_sha256()) == 0) throw Http::Curl::MakeSslError();
  return made;
}

template <typename Writer>
std::string Written(Writer write) {
  const Http::Curl::SslPtr<BIO> buffer(BIO_new(BIO_s_mem()));
  write(buffer.get());
  char* data = nullptr;
  // `data` points into the BIO's own memory; the returned string copies it before `buffer` is
  // freed.
  const long size = BIO_get_mem_data(buffer.get(), &data);
  return {data, data + size};
}

}  // namespace

Certificate Certificate::MakeAuthority(const std::string& name, const Certificate* issuer) {
  return Make(name, issuer, NID_basic_constraints, "critical,CA:TRUE");
}

Certificate Certificate::IssueServer(const std::string& altName) const {
  return Make("test server", this, NID_subject_alt_name, altName);
}

std::string Certificate::Pem() const {
  return Written([&](BIO* out) { PEM_write_bio_X509(out, certificate.get()); });
}

std::string Certificate::Der() const { return Http::Curl::X509ToDer(*certificate); }

std::string Certificate::KeyDigest() const {
  const std::string der = Written([&](BIO* out) { i2d_PUBKEY_bio(out, key.get()); });
  unsigned char digest[SHA256_DIGEST_LENGTH];
  EVP_Digest(der.data(), der.size(), digest, nullptr, EVP_sha256(), nullptr);
  return {std::begin(digest), std::end(digest)};
}

std::string Certificate::Pin() const {
  // Base64 of 32 bytes takes 44 characters and EVP_EncodeBlock adds a NUL, so 45 of the 64 bytes
  // are used. `size` is 44, without the NUL.
  unsigned char base64[2 * SHA256_DIGEST_LENGTH];
  const int size = EVP_EncodeBlock(
      base64, reinterpret_cast<const unsigned char*>(KeyDigest().data()), SHA256_DIGEST_LENGTH);
  return "sha256//" + std::string(base64, base64 + size);
}

}  // namespace Testing
