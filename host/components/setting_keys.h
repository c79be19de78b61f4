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

// What a setting's value must be for it to do what it says.
enum class SettingKind {
  kFlag,    // 0 or 1
  kNumber,  // A whole decimal number.
  kGuid,
  kText,
};

struct SettingKey {
  std::string_view key;
  SettingKind kind;
};

// Every key that `--set` takes: those above, and the service's own that the plug-in reads.
inline constexpr SettingKey kSettingKeys[] = {
    {kEnhancedSecuritySetting, SettingKind::kFlag},
    {kDwipStateSetting, SettingKind::kNumber},
    {kPostponedUntilSetting, SettingKind::kNumber},
    {kMountedLettersSetting, SettingKind::kText},
    {kStandbyIssuesSetting, SettingKind::kText},
    {kAgentRegistrationSetting, SettingKind::kFlag},
    {kTenantNameSetting, SettingKind::kText},
    {kTenantPathSetting, SettingKind::kText},
    {kMachineIdSetting, SettingKind::kGuid},
    {"ostrel_registration", SettingKind::kFlag},   // 1 when the agent core registers the agent.
    {"jvr", SettingKind::kFlag},                   // 1 to pin the gateway of a registration.
    {"registration/address", SettingKind::kText},  // These three the plug-in writes when it
    {"registration/port", SettingKind::kNumber},   // registers.
    {"registration/environment", SettingKind::kText},
    {"registration/forbid_environment", SettingKind::kText},  // An environment that it refuses.
    {"account_server/header_origin",
     SettingKind::kText},  // The "Origin" that goes with a password.
};

}  // namespace Host
