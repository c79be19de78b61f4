#pragma once

#include "common/error/error_code.h"

namespace AgentRestApi {

// Beside these, a refusal that stands for an HTTP status has that status as its code.
inline constexpr Common::ErrorCode kInvalidRequest{Common::Facility::Common, 0x0002};
inline constexpr Common::ErrorCode kServerUnavailable{Common::Facility::Common, 0x005C};
inline constexpr Common::ErrorCode kRegistrationActive{Common::Facility::RestApi, 0x0003};
inline constexpr Common::ErrorCode kMachineIdMismatch{Common::Facility::RestApi, 0x000C};

// How the service's components report that they could not reach a server.
inline constexpr Common::ErrorCode kHostCannotConnect{Common::Facility::HostNetwork, 0x005B};
inline constexpr Common::ErrorCode kHostConnectionLost{Common::Facility::HostNetwork, 0x005C};

}  // namespace AgentRestApi
