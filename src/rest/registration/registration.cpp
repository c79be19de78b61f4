#include "rest/registration/registration.h"

#include "registration/hooks.h"
#include "registration/register.h"
#include "registration/status.h"
#include "registration/unregister.h"

namespace ZqmRestApi {
namespace {

using AgentRestApi::ResponsePtr;
using RequestPtr = std::unique_ptr<Http::Request>;
using Runtime::ServiceHolder;

// This plug-in's agent type, which the callees also log and send to the server.
const std::string& ServiceName() {
  static const std::string name = "zqm";
  return name;
}

}  // namespace

ResponsePtr GetRegistrationStatus(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::GetRegistrationStatus(std::move(request), services);
}

ResponsePtr Register(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::RegisterThreadSafe(std::move(request), ServiceName(), services);
}

ResponsePtr Unregister(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::Unregister(std::move(request), ServiceName(), services);
}

ResponsePtr PreRegisterHook(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::PreRegisterHook(std::move(request), ServiceName(), services);
}

ResponsePtr PostRegisterHook(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::PostRegisterHook(std::move(request), ServiceName(), services);
}

ResponsePtr PreUnregisterHook(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::PreUnregisterHook(std::move(request), ServiceName(), services);
}

ResponsePtr PostUnregisterHook(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::PostUnregisterHook(std::move(request), ServiceName(), services);
}

}  // namespace ZqmRestApi
