#pragma once

#include <string>

#include <json/forwards.h>

#include "common/non_copyable.h"
#include "jwt/token.h"

namespace Http {
namespace IdpToken {

// Judges bearer tokens. Thread-safe. Both operations throw Common::Error for a token that is not
// accepted, and then leave `claims` untouched.
class Validator : Common::NonCopyable {
 public:
  virtual ~Validator() = default;

  virtual void Validate(const std::string& token) const = 0;
  virtual void ValidateAndQueryClaims(const std::string& token, Json::Value& claims) const = 0;
  // Network::JWT::TokenFromClaims of the claims, without the detour through JSON.
  virtual std::unique_ptr<Network::JWT::Token> ValidateAndQueryToken(
      const std::string& token) const = 0;
};

}  // namespace IdpToken
}  // namespace Http
