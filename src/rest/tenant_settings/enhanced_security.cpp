#include "rest/tenant_settings/enhanced_security.h"

#include "rest/handler.h"
#include "rest/tenant_settings/settings.h"

namespace ZqmRestApi {

ResponsePtr IsEnhancedSecurityEnabled(RequestPtr, const Runtime::ServiceHolder& services) {
  return AnswerOrWrapFailure("ZqmRestApi::IsEnhancedSecurityEnabled fail", [&] {
    auto* const settings =
        services.GetComponent<TenantSettings::Settings>(Runtime::ComponentId::TenantSettings);
    Json::Value document;
    document["enabled"] = settings->IsEnhancedSecurityEnabled(RemoteCallOptions());
    return Http::MakeJsonResponse(Http::Status::kOk, document);
  });
}

}  // namespace ZqmRestApi
