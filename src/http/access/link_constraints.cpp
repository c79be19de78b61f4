#include "http/access/link_constraints.h"

#include <algorithm>
#include <cinttypes>

#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "http/register_handler.h"

namespace Http {

std::uint16_t ScopeConstraint::Check(const Network::JWT::Token& token, std::string& error) const {
  // Wherever such a text is cut at its NUL, it would pass for another.
  const auto holdsNul = [](const Common::String& text) { return text.find(u'\0') != text.npos; };
  for (const Network::JWT::TokenScope& scope : token.scope) {
    if (holdsNul(scope.rn) || holdsNul(scope.role)) continue;
    if (std::ranges::count(allowed_, ScopeEntry{scope.rn, scope.role}) != 0) return Status::kOk;
  }
  error = "Forbidden";
  return Status::kForbidden;
}

std::uint16_t LinkConstraints::Check(const Request& request, std::string& error) const {
  std::string bearer;
  if (const auto status = ExtractJwtParts(request, error, bearer); !Status::IsSuccess(status)) {
    return status;
  }

  std::unique_ptr<Network::JWT::Token> token;
  try {
    token = validator_->ValidateAndQueryToken(bearer);
  } catch (const Common::Error& rejection) {
    LogError(request, Status::kUnauthorized, "Link Constraints", rejection);
    error = Common::ConvertToUtf8(rejection.GetText());
    return Status::kUnauthorized;
  }

  for (const auto& constraint : constraints_) {
    if (const auto status = constraint->Check(*token, error); !Status::IsSuccess(status)) {
      return status;
    }
  }
  return Status::kOk;
}

std::uint16_t LinkConstraints::ExtractJwtParts(const Request& request, std::string& error,
                                               std::string& token) {
  std::string header;
  if (!request.GetHeaders().Get(kAuthorizationHeader, header)) {
    error = "Authorization header not found";
    return Status::kUnauthorized;
  }

  if (const std::optional<std::string_view> bearer = BearerTokenOf(header)) {
    token = *bearer;
    return Status::kOk;
  }

  // Any part of a malformed header may be a credential.
  ZQM_LOG(Common::kLogInfo, kLogModule,
          "%" PRIu64 ": Invalid token header format %s : <%zu bytes hidden>.", request.GetId(),
          kAuthorizationHeader, header.size());
  error = "Invalid token header format";
  return Status::kUnauthorized;
}

std::optional<std::string_view> BearerTokenOf(std::string_view authorization) {
  constexpr std::string_view kScheme = "bearer";
  constexpr char kBlank = ' ';
  if (!Common::EqualsIgnoringAsciiCase(authorization.substr(0, kScheme.size()), kScheme)) {
    return std::nullopt;
  }
  std::string_view rest = authorization.substr(kScheme.size());
  if (!rest.starts_with(kBlank)) return std::nullopt;
  rest.remove_prefix(std::min(rest.find_first_not_of(kBlank), rest.size()));
  const std::string_view token = rest.substr(0, rest.find(kBlank));
  if (token.empty()) return std::nullopt;
  return token;
}

std::shared_ptr<LinkConstraints> MakeLinkConstraints(
    std::shared_ptr<const IdpToken::Validator> validator, std::vector<ScopeEntry> allowed) {
  std::vector<std::shared_ptr<const Constraint>> constraints{
      std::make_shared<ScopeConstraint>(std::move(allowed))};
  return std::make_shared<LinkConstraints>(std::move(constraints), std::move(validator));
}

}  // namespace Http
