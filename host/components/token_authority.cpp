#include "host/components/token_authority.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <stdexcept>

#include <json/value.h>

#include "host/errors.h"
#include "jwt/api.h"
#include "jwt/errors.h"
#include "jwt/messages.h"

namespace Host {
namespace {

namespace JWT = Network::JWT;

constexpr char kAlgorithm[] = "HS256";
// How long after its expiry a token is still accepted.
constexpr std::uint16_t kLeewaySeconds = 0;

// The development host knows one tenant.
constexpr char kTenantId[] = "00000000-0000-4000-8000-000000000001";

JWT::HmacKey MakeKey(const SecretKey& secret) {
  try {
    return {kAlgorithm, secret};
  } catch (const Common::Error&) {
    throw Failure("cannot use the token key");
  }
}

std::uint64_t NextKeyId() {
  static constinit std::atomic<std::uint64_t> last = 0;
  return ++last;
}

}  // namespace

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
    auto token = JWT::DecodeUtf8(text, key_, header, {.leewaySeconds = kLeewaySeconds});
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

// Verification accepts a token up to its expiry and the leeway, that millisecond included.
Common::DateTime TokenAuthority::AcceptedUntil(const JWT::Utf8Token& claims) {
  Common::DateTime end = claims.exp;
  const std::chrono::milliseconds leeway = std::chrono::seconds(kLeewaySeconds);
  end.AddMilliseconds(leeway.count() + 1);
  return end;
}

}  // namespace Host
