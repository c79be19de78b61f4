#include "host/components/token_authority.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <stdexcept>
#include <vector>

#include <json/value.h>
#include <openssl/sha.h>

#include "host/errors.h"
#include "host/state/own_files.h"
#include "jwt/api.h"
#include "jwt/errors.h"
#include "jwt/messages.h"

namespace Host {
namespace {

namespace JWT = Network::JWT;

constexpr char kAlgorithm[] = "HS256";
const JWT::DecodeOptions kVerification;
// The development host knows one tenant.
constexpr char kTenantId[] = "00000000-0000-4000-8000-000000000001";

JWT::HmacKey MakeKey(const SecretKey& secret) {
  try {
    return {kAlgorithm, secret};
  } catch (const Common::Error&) {
    throw Failure("cannot use the token key");
  }
}

// A digest of the key under a label of its own, so that it is no signature that the key makes, and
// of the state folder's device and inode, so that the mark of another folder, linked in with a copy
// of that folder's key, is no mark of this folder's host.
SecretKey FingerprintOf(const SecretKey& key, const std::filesystem::path& stateFolder) {
  constexpr std::string_view kLabel = "zqm-host token key fingerprint";
  struct stat status {};
  if (stat(stateFolder.c_str(), &status) != 0) throw CannotRead(stateFolder);
  const FileId folder = FileId::Of(status);
  const std::uint64_t identity[] = {folder.device, folder.inode};
  std::vector<std::uint8_t> input(kLabel.begin(), kLabel.end());
  input.insert(input.end(), key.begin(), key.end());
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(identity);
  input.insert(input.end(), bytes, bytes + sizeof identity);
  SecretKey fingerprint;
  static_assert(fingerprint.size() == SHA256_DIGEST_LENGTH);
  if (SHA256(input.data(), input.size(), fingerprint.data()) == nullptr) {
    throw Failure("cannot take the token key's fingerprint");
  }
  return fingerprint;
}

constexpr FileKind kMarkKind = "the mark of the token key";

SecretKey ReadFingerprint(const OwnFile& mark, const std::filesystem::path& file) {
  SecretKey fingerprint;
  if (pread(mark.descriptor.Get(), fingerprint.data(), fingerprint.size(), 0) !=
      std::ssize(fingerprint)) {
    throw Failure("the mark in " + file.string() + " is damaged");
  }
  return fingerprint;
}

std::uint64_t NextKeyId() {
  static constinit std::atomic<std::uint64_t> last = 0;
  return ++last;
}

}  // namespace

Common::FileDescriptor MarkServedTokenKey(const std::filesystem::path& stateFolder,
                                          const SecretKey& key) {
  const std::filesystem::path file = stateFolder / kServedTokenKeyFile;
  std::error_code error;
  std::filesystem::remove(file, error);  // A host before this one left it.
  if (error) throw Failure("cannot remove " + file.string() + ": " + error.message());
  const SecretKey fingerprint = FingerprintOf(key, stateFolder);
  WriteKey(file, fingerprint);
  OwnFile mark = OpenOwnFile(file, O_RDONLY, kMarkKind);
  if (!mark.descriptor || flock(mark.descriptor.Get(), LOCK_SH) != 0) {
    throw SystemFailure("cannot mark the token key in " + file.string());
  }
  // What was put in its place meanwhile is no mark of this host's.
  if (ReadFingerprint(mark, file) != fingerprint) {
    throw Failure(file.string() + " was replaced as the host wrote it");
  }
  return std::move(mark.descriptor);
}

std::optional<bool> IsServedTokenKey(const std::filesystem::path& stateFolder,
                                     const SecretKey& key) {
  const std::filesystem::path file = stateFolder / kServedTokenKeyFile;
  const OwnFile mark = OpenOwnFile(file, O_RDONLY, kMarkKind);
  const bool held = mark.descriptor && flock(mark.descriptor.Get(), LOCK_EX | LOCK_NB) != 0 &&
                    errno == EWOULDBLOCK;
  if (!held) return std::nullopt;
  return ReadFingerprint(mark, file) == FingerprintOf(key, stateFolder);
}

TokenAuthority::TokenAuthority(const SecretKey& key) : key_(MakeKey(key)), keyId_(NextKeyId()) {}

std::string TokenAuthority::Issue(const std::string& subject, const std::vector<Scope>& scopes,
                                  std::int64_t lifetimeSeconds) const {
  const Json::Int64 now = std::time(nullptr);
  Json::Value claims;
  claims["sub"] = subject;
  claims["iat"] = now;
  claims["exp"] = now + lifetimeSeconds;
  claims["scope"] = Json::arrayValue;
  for (const Scope& scope : scopes) {
    Json::Value& entry = claims["scope"].append(Json::objectValue);
    entry["tid"] = kTenantId;
    entry["rn"] = scope.service;
    entry["role"] = scope.role;
    entry["rs"] = scope.resource;
  }
  return JWT::Encode(claims, key_.Get(), {.alg = kAlgorithm});
}

std::unique_ptr<JWT::Utf8Token> TokenAuthority::Verify(const std::string& text) const {
  try {
    JWT::Header header{.alg = ""};
    auto token = JWT::DecodeUtf8(text, key_, header, kVerification);
    if (header.alg != kAlgorithm) {
      throw Common::Error(JWT::kUnsupportedAlgorithm, JWT::UnsupportedAlgorithmKey);
    }
    if (!token->exp.IsValid()) {
      throw Common::Error(JWT::kMalformedToken, JWT::MissingClaimKey, {{"field", "exp"}});
    }
    return token;
  } catch (const std::runtime_error&) {  // A claim of the wrong JSON type.
    throw Common::Error(JWT::kMalformedToken, JWT::MalformedTokenKey);
  }
}

bool TokenAuthority::IsGoodAt(const JWT::Utf8Token& claims, const Common::DateTime& now) {
  return !JWT::HasExpired(claims.exp, now, kVerification);
}

// Verify accepts only a token with an expiry, and checks it. One that expires past the last
// instant that a time holds is never refused as expired.
Common::DateTime TokenAuthority::AcceptedUntil(const JWT::Utf8Token& claims) {
  return JWT::ExpiredFrom(claims.exp, kVerification).value_or(Common::DateTime::MaxValue());
}

}  // namespace Host
