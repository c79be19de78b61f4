#include "plugin/ostrel_validator.h"

#include <json/value.h>

#include "agent/ostrel_client.h"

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

 private:
  OstrelClient::Client* const client_;
};

}  // namespace

std::shared_ptr<IdpToken::Validator> MakeOstrelValidator(OstrelClient::Client* client) {
  return std::make_shared<OstrelValidator>(client);
}

}  // namespace Http
