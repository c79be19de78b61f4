#include "registration/register.h"

#include <mutex>

#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "common/thread/lock.h"
#include "http/error_response.h"
#include "registration/errors.h"
#include "registration/local/settings.h"
#include "registration/register_direct.h"
#include "registration/register_ostrel.h"

namespace AgentRestApi {
namespace {

// Held by the one registration that runs. Unregistration and the hooks do without it: both may be
// called from within a registration.
constinit Common::PlainMutex registering;

ResponsePtr Register(std::unique_ptr<Http::Request> httpRequest, const std::string& agentType,
                     const Runtime::ServiceHolder& services) ZQM_REQUIRES(registering) {
  RegistrationRequest request{.agent_type = agentType};
  ZQM_LOG_INFO("%s status: running, agentType: '%s'.", kRegistrationLog, agentType.c_str());
  ConvertRegistrationRequest(std::move(httpRequest), request);
  ZQM_LOG_INFO("%s status: running, server: '%s:%u'.", kRegistrationLog,
               Common::HidePassword(request.address).c_str(), request.port);
  if (!UsesOstrelRegistration(kRegistrationLog)) return RegisterDirectly(request, services);

  ZQM_LOG_INFO("%s status: running, call RegisterOstrel: agent type '%s'.", kRegistrationLog,
               agentType.c_str());
  ResponsePtr response = RegisterOstrel(request, services);
  ZQM_LOG_INFO("%s status: running, RegisterOstrel completed.", kRegistrationLog);
  return response;
}

}  // namespace

ResponsePtr RegisterThreadSafe(std::unique_ptr<Http::Request> request, const std::string& agentType,
                               const Runtime::ServiceHolder& services) {
  if (!registering.try_lock()) {
    return Http::MakeErrorResponseWithStatus(
        Http::Status::kConflict,
        Common::Error(kRegistrationActive, "Another registration request is active now"));
  }
  const Common::ScopedLock lock(registering, std::adopt_lock);
  return Register(std::move(request), agentType, services);
}

}  // namespace AgentRestApi
