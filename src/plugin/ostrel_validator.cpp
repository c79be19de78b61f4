#include "plugin/ostrel_validator.h"

#include <optional>

#include <json/value.h>

#include "agent/ostrel_client.h"
#include "jwt/api.h"

namespace Http {
namespace {

class OstrelValidator final : public IdpToken::Validator {
 public:
  explicit OstrelValidator(OstrelClient::Client* client) : client_(client) {}

  void Validate(const std::string& token) const override {
    client_->ValidateToken(token, [](const auto&...) { return true; }).ThrowIfFailure();
  }

  void ValidateAndQueryClaims(const std::string& token, Json::Value& claims) const override {
    Json::Value scope(Json::arrayValue);
    const auto collect = [&scope](const std::string& tenantId, const std::string& service,
                                  const std::string& /*resource*/, const std::string& role) {
      Json::Value& entry = scope.append(Json::objectValue);
      entry["tid"] = tenantId;
      entry["rn"] = service;
      entry["role"] = role;
      return true;
    };
    client_->ValidateToken(token, collect).ThrowIfFailure();
    claims["scope"] = std::move(scope);
  }

  std::unique_ptr<Network::JWT::Token> ValidateAndQueryToken(
      const std::string& token) const override {
    auto result = std::make_unique<Network::JWT::Token>();
    // The first entry that cannot be read, as the claims reader would meet it.
    std::optional<Common::Error> unreadable;
    const auto collect = [&](const std::string& tenantId, const std::string& service,
                             const std::string& /*resource*/, const std::string& role) {
      if (unreadable) return true;
      try {
        if (auto scope = Network::JWT::ScopeFromTexts(tenantId, service, role)) {
          result->scope.push_back(*std::move(scope));
        }
      } catch (const Common::Error& error) {
        unreadable = error;
      }
      return true;
    };
    client_->ValidateToken(token, collect).ThrowIfFailure();
    if (unreadable) throw *unreadable;
    return result;
  }

 private:
  OstrelClient::Client* const client_;
};

}  // namespace

std::shared_ptr<IdpToken::Validator> MakeOstrelValidator(OstrelClient::Client* client) {
  return std::make_shared<OstrelValidator>(client);
}

}  // namespace Http
