// Who may call a route. The checks answer an HTTP status, 200 for a pass; with any other they set
// `error` to the text for the caller. Immutable, so all worker threads share them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/access/scopes.h"
#include "http/access/validator.h"
#include "http/message/request.h"
#include "jwt/token.h"

namespace Http {

class Constraint : Common::NonCopyable {
 public:
  virtual ~Constraint() = default;
  virtual std::uint16_t Check(const Network::JWT::Token& token, std::string& error) const = 0;
};

// Passes a token that has at least one of the allowed scopes; else 403. A service or role that
// holds a NUL matches nothing.
class ScopeConstraint final : public Constraint {
 public:
  explicit ScopeConstraint(std::vector<ScopeEntry> allowed) : allowed_(std::move(allowed)) {}

  std::uint16_t Check(const Network::JWT::Token& token, std::string& error) const override;

 private:
  const std::vector<ScopeEntry> allowed_;
};

class LinkConstraints {
 public:
  LinkConstraints(std::vector<std::shared_ptr<const Constraint>> constraints,
                  std::shared_ptr<const IdpToken::Validator> validator)
      : constraints_(std::move(constraints)), validator_(std::move(validator)) {}

  // 401 without a bearer token that the validator accepts; else the verdict of the first constraint
  // that fails.
  std::uint16_t Check(const Request& request, std::string& error) const;

  // The bearer token of the Authorization header (BearerTokenOf), in `token` after a pass.
  static std::uint16_t ExtractJwtParts(const Request& request, std::string& error,
                                       std::string& token);

 private:
  const std::vector<std::shared_ptr<const Constraint>> constraints_;
  const std::shared_ptr<const IdpToken::Validator> validator_;
};

// The token of an Authorization header "Bearer TOKEN": the scheme in any case, one blank or more
// (RFC 6750's 1*SP), and the token up to the next blank; words after the token are ignored. Nothing
// for a header of any other form, or without a token.
std::optional<std::string_view> BearerTokenOf(std::string_view authorization);

// A set with one ScopeConstraint.
std::shared_ptr<LinkConstraints> MakeLinkConstraints(
    std::shared_ptr<const IdpToken::Validator> validator, std::vector<ScopeEntry> allowed);

}  // namespace Http
