#include "registration/local/machine.h"

#include "agent/host_settings.h"
#include "common/system/resource_str.h"
#include "common/text/utf8.h"
#include "platform/settings.h"
#include "registration/components.h"

namespace AgentRestApi {

Common::Guid GetMachineId() {
  Common::Guid id;
  if (std::string text; GetSetting("machine_id", text) && Common::StringToGuid(id, text.c_str())) {
    return id;
  }
  Common::String fallback;
  Common::Error error;
  Settings_Get(MakeMachineIdSettingKey().c_str(), fallback, error, false);
  error.ThrowIfFailure();
  // The strict reader refuses all that the lenient one does, and has the error for it.
  return Common::StringToGuid(id, fallback) ? id : Common::ToGuid(fallback);
}

std::string MakeMachineIdSettingKey() {
  return Common::ConvertToUtf8(Common::GetStringResource("machine_manager_key") + u'\\' +
                               Common::GetStringResource("cur_machineid_valuename"));
}

std::string GetMachineName(const Runtime::ServiceHolder& services) {
  MachineManagement::MachineInformation information;
  services.GetComponent<MachineManagement::MachineManager>(Runtime::ComponentId::MachineManager)
      ->GetMachineInformation(information)
      .ThrowIfFailure();
  return Common::ConvertToUtf8(information.name);
}

}  // namespace AgentRestApi
