// The host settings that steer the components. `zqm-host --set KEY=VALUE` sets them.
#pragma once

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

}  // namespace Host
