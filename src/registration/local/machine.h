// Who this machine is to the management server. Failures are thrown as Common::Error.
#pragma once

#include <string>

#include "common/guid.h"
#include "runtime/service_holder.h"

namespace AgentRestApi {

// The setting "machine_id" or, when that holds no GUID, the one that MakeMachineIdSettingKey names.
// When that holds none either, throws kInvalidGuid or the settings library's error.
Common::Guid GetMachineId();
std::string MakeMachineIdSettingKey();

// In upper case, as the server knows it.
inline std::string GetMachineIdText() { return Common::GuidToString(GetMachineId()); }

std::string GetMachineName(const Runtime::ServiceHolder& services);

}  // namespace AgentRestApi
