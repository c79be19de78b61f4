// The host settings that steer the components. `zqm-host --set KEY=VALUE` sets them.
#pragma once

#include <string_view>

namespace Host {

// 1 or 0, the default.
inline constexpr char kEnhancedSecuritySetting[] = "tenant/enhanced_security";
// A DwipManagement::State; active by default.
inline constexpr char kDwipStateSetting[] = "dwip/state";
// In seconds since 1970.
inline constexpr char kPostponedUntilSetting[] = "scheduler/postponed_until";
// The drive letters that are mounted, such as "FG".
inline constexpr char kMountedLettersSetting[] = "mounts/letters";
// What speaks against standby: texts separated by semicolons.
inline constexpr char kStandbyIssuesSetting[] = "standby/issues";
// 1, the default, or 0 for a service that lacks the agent-registration component. Read at the
// start.
inline constexpr char kAgentRegistrationSetting[] = "components/agent_registration";
// Written by a direct registration.
inline constexpr char kTenantNameSetting[] = "tenant/name";
inline constexpr char kTenantPathSetting[] = "tenant/path";
// A GUID.
inline constexpr char kMachineIdSetting[] = "machine_id";

// Every key that `--set` takes: those above, and the service's own that the plug-in reads.
inline constexpr std::string_view kSettingKeys[] = {
    kEnhancedSecuritySetting,
    kDwipStateSetting,
    kPostponedUntilSetting,
    kMountedLettersSetting,
    kStandbyIssuesSetting,
    kAgentRegistrationSetting,
    kTenantNameSetting,
    kTenantPathSetting,
    kMachineIdSetting,
    "ostrel_registration",   // 1 when the agent core registers the agent.
    "jvr",                   // 1 to pin the gateway of a registration.
    "registration/address",  // These three the plug-in writes when it registers.
    "registration/port",
    "registration/environment",
    "registration/forbid_environment",  // An environment that registration refuses.
    "account_server/header_origin",     // The "Origin" that goes with a password.
};

}  // namespace Host
