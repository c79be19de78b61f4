// The host settings that record a registration and steer it.
#pragma once

#include <cstdint>
#include <string>

#include "common/error/error.h"
#include "por/handle/const_unit.h"
#include "registration/request.h"
#include "runtime/service_holder.h"

namespace AgentRestApi {

inline constexpr char kAddressSetting[] = "registration/address";
inline constexpr char kPortSetting[] = "registration/port";
inline constexpr char kEnvironmentSetting[] = "registration/environment";

// Empty when it cannot be read.
std::string GetTextSetting(const char* key);

// True when registering is left to the agent core. Logs the answer.
bool UsesOstrelRegistration(const char* logPrefix);

// A setting that cannot be read leaves its field alone.
void ReadRegistrationSettings(RegistrationRequest& request);

// Some earlier builds did not record a cloud registration in full. This takes what they left out
// from the stored agent configuration, if there is one. Throws Common::Error.
void CheckAndFixRegistrationInfo(const std::string& environment,
                                 const Runtime::ServiceHolder& services);

}  // namespace AgentRestApi

namespace Configuration::RegistrationUtils {

// Writes nothing beside an agent core, unless the agent is serverless. Throws the first failure.
void StoreRegistrationSettings(const std::string& address, std::uint32_t port, bool cloud,
                               const Runtime::ServiceHolder& services, const char* logPrefix);
// Writes in any case.
void WriteRegistrationSettings(const std::string& address, std::uint32_t port,
                               const std::string& environment);

// Empties each setting that it can, and returns the first failure.
Common::Error CleanupRegistrationSettings(const char* logPrefix);

}  // namespace Configuration::RegistrationUtils
