#include "registration/hooks.h"

#include "common/diagnostics/log.h"
#include "common/diagnostics/trace.h"
#include "http/error_response.h"
#include "http/http_format.h"
#include "registration/local/registration_utils.h"
#include "registration/unregister.h"
#include "runtime/addon_browser.h"

namespace AgentRestApi {
namespace {

using RequestPtr = std::unique_ptr<Http::Request>;
using Runtime::ServiceHolder;

constexpr char kRegisterLog[] = "[Registration]";
constexpr char kUnregisterLog[] = "[Unregistration]";

class MachineSyncAddonHandler final : public Core::AddonHandler<MachineSync::MachineSyncAddon> {
 public:
  void Handle(MachineSync::MachineSyncAddon& addon) override { addon.SyncMachine(); }
};

void SyncMachineInTRVQ() {
  ZQM_LOG_INFO("%s Syncing machine in TRVQ...", kRegistrationLog);
  const Core::AddonBrowser browser;
  if (Core::AddonsLoader* const loader = browser.GetLoader()) {
    MachineSyncAddonHandler handler;
    Core::AddonTypeFilter<MachineSync::MachineSyncAddon> filter(handler);
    loader->ForEachAddon(filter);
  }
  ZQM_LOG_INFO("%s Syncing machine in TRVQ: done.", kRegistrationLog);
}

ResponsePtr AnswerHookFailure(const Common::Error& error) {
  Common::Trace(Common::kLogError, error);
  return Http::MakeErrorResponse(error);
}

ResponsePtr AnswerNull() { return Http::MakeJsonResponse(Http::Status::kOk, Json::nullValue); }

}  // namespace

ResponsePtr PreRegisterHook(RequestPtr, const std::string&, const ServiceHolder& services) try {
  ZQM_LOG_INFO("%s started.", kRegisterLog);
  Json::Value body;
  body["zmq_agent_public_key"] = EnsureZmqConfiguration(services).GetZmqPublicKey();
  ZQM_LOG_INFO("%s zmq_agent_public_key provided.", kRegisterLog);
  return Http::MakeJsonResponse(Http::Status::kOk, body);
} catch (const Common::Error& error) {
  return AnswerHookFailure(error);
}

ResponsePtr PostRegisterHook(RequestPtr, const std::string&, const ServiceHolder& services) try {
  ZQM_LOG_INFO("%s is about to complete...", kRegisterLog);
  const OstrelClient::ZmqCommunication gateway =
      OstrelClient::GetClient(services).GetZmqCommunication();
  ZQM::Registration::AgentRegistration& registration = GetAgentRegistration(services);
  registration.StoreZmqCommunication(gateway, {}, kRegisterLog);
  registration.CompleteRegistration(kRegisterLog);
  SyncMachineInTRVQ();
  ZQM_LOG_INFO("%s completed.", kRegisterLog);
  return AnswerSuccess();
} catch (const Common::Error& error) {
  return AnswerHookFailure(error);
}

ResponsePtr PreUnregisterHook(RequestPtr, const std::string&, const ServiceHolder&) {
  ZQM_LOG_INFO("%s started.", kUnregisterLog);
  return AnswerNull();
}

ResponsePtr PostUnregisterHook(RequestPtr, const std::string&, const ServiceHolder& services) try {
  UnregisterAgent(kUnregisterLog, services);
  ZQM_LOG_INFO("%s completed.", kUnregisterLog);
  return AnswerNull();
} catch (const Common::Error& error) {
  return AnswerHookFailure(error);
}

}  // namespace AgentRestApi
