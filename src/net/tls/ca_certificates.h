// Finds the machine's CA certificates and hands them to OpenSSL. Failures are thrown as kTlsFailed.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <openssl/types.h>

#include "common/text/string.h"

namespace Http::Curl {

// One certificate in DER form.
using CaData = std::string;

// The certificates at the places where Linux distributions keep them.
std::vector<CaData> EnumSystemCACertificates();

// The certificates of the first of the files that exists, or else those of all files in the first
// of the directories that exists.
std::vector<CaData> EnumCACertificates(std::span<const Common::StringView> files,
                                       std::span<const Common::StringView> directories);

// The file must hold at least one certificate in PEM form.
std::vector<CaData> EnumCACertificatesInFile(Common::StringView path);

CaData X509ToDer(const X509& certificate);

// Skips a certificate that the store has already.
void PopulateX509Store(X509_STORE& store, std::span<const CaData> certificates);

}  // namespace Http::Curl
