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
// A GUID.
inline constexpr char kMachineIdSetting[] = "machine_id";

}  // namespace Host
