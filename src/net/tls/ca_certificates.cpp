#include "net/tls/ca_certificates.h"

#include <algorithm>
#include <iterator>

#include <openssl/err.h>

#include "file/file_io.h"
#include "file/path_utils.h"
#include "net/errors.h"
#include "net/tls/openssl.h"

namespace Http::Curl {
namespace {

using Common::Error;
using Common::String;
using Common::StringView;

constexpr StringView kBundleFiles[] = {
    u"/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",
    u"/etc/pki/tls/certs/ca-bundle.crt",
    u"/etc/ssl/certs/ca-certificates.crt",
    u"/etc/ssl/ca-bundle.pem",
    u"/etc/pki/tls/cacert.pem",
};

constexpr StringView kDirectories[] = {
    u"/etc/pki/tls/certs",
    u"/etc/ssl/certs",
    u"/etc/openssl/certs",
    u"/usr/local/share/certs",
};

std::vector<CaData> EnumCACertificatesInDirectory(StringView directory) {
  std::vector<String> paths;
  const auto collect = [&](const String&, const String& path) {
    paths.push_back(path);
    return false;
  };
  File::EnumerateFilesInDirectory(directory, collect, /*recursive=*/false, /*followLinks=*/true);

  std::vector<CaData> certificates;
  for (const String& path : paths) {
    std::ranges::move(EnumCACertificatesInFile(path), std::back_inserter(certificates));
  }
  return certificates;
}

}  // namespace

std::vector<CaData> EnumSystemCACertificates() {
  return EnumCACertificates(kBundleFiles, kDirectories);
}

std::vector<CaData> EnumCACertificates(std::span<const StringView> files,
                                       std::span<const StringView> directories) {
  String failure = u"Can't find CA certificates location. Tried:";
  for (const StringView file : files) {
    if (File::FileExist(file)) return EnumCACertificatesInFile(file);
    failure.append(u"\n  file: ").append(file);
  }
  for (const StringView directory : directories) {
    if (File::DirectoryExist(directory)) return EnumCACertificatesInDirectory(directory);
    failure.append(u"\n  dir:  ").append(directory);
  }
  throw Error(kTlsFailed, failure);
}

std::vector<CaData> EnumCACertificatesInFile(StringView path) try {
  const Core::SizedBuffer content = File::ReadBinaryFile(path);
  ERR_clear_error();
  const SslPtr<BIO> reader = OpenBytes(content.View());

  std::vector<CaData> certificates;
  while (const SslPtr<X509> next{PEM_read_bio_X509(reader.get(), nullptr, nullptr, nullptr)}) {
    certificates.push_back(X509ToDer(*next));
  }
  // The end of the input shows as a missing start line.
  if (certificates.empty() || !DismissSslError(ERR_LIB_PEM, PEM_R_NO_START_LINE)) {
    throw MakeSslError();
  }
  return certificates;
} catch (const Error& error) {
  throw Error(kTlsFailed, u"Can't load CA certificates from file: '" + String(path) + u"'")
      .WithReason(error);
}

CaData X509ToDer(const X509& certificate) {
  const SslPtr<BIO> buffer(BIO_new(BIO_s_mem()));
  if (!buffer || i2d_X509_bio(buffer.get(), &certificate) != 1) {
    throw Error(kTlsFailed, "ASN1 internal error");
  }
  char* data = nullptr;
  const long size = BIO_get_mem_data(buffer.get(), &data);
  if (data == nullptr || size < 1) {
    throw Error(kTlsFailed, "Unable to serialize certificate as DER");
  }
  return {data, static_cast<std::size_t>(size)};
}

void PopulateX509Store(X509_STORE& store, std::span<const CaData> certificates) {
  for (const CaData& der : certificates) {
    const SslPtr<X509> certificate(d2i_X509_bio(OpenBytes(der).get(), nullptr));
    if (!certificate) throw MakeSslError();
    if (X509_STORE_add_cert(&store, certificate.get()) != 1 &&
        !DismissSslError(ERR_LIB_X509, X509_R_CERT_ALREADY_IN_HASH_TABLE)) {
      throw MakeSslError();
    }
  }
}

}  // namespace Http::Curl
