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

constexpr char kServiceName[] = "zqm";

}  // namespace

ResponsePtr GetRegistrationStatus(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::GetRegistrationStatus(std::move(request), services);
}

ResponsePtr Register(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::RegisterThreadSafe(std::move(request), kServiceName, services);
}

ResponsePtr Unregister(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::Unregister(std::move(request), kServiceName, services);
}

ResponsePtr PreRegisterHook(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::PreRegisterHook(std::move(request), kServiceName, services);
}

ResponsePtr PostRegisterHook(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::PostRegisterHook(std::move(request), kServiceName, services);
}

ResponsePtr PreUnregisterHook(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::PreUnregisterHook(std::move(request), kServiceName, services);
}

ResponsePtr PostUnregisterHook(RequestPtr request, const ServiceHolder& services) {
  return AgentRestApi::PostUnregisterHook(std::move(request), kServiceName, services);
}

}  // namespace ZqmRestApi
