#pragma once

#include "host/state/settings.h"
#include "rest/standby/standby_addon.h"
#include "runtime/addon.h"

namespace Host {

// An add-on that objects to standby for as long as kStandbyIssuesSetting names issues.
// Thread-safe, as the settings are.
class StandbyCheck final : public Core::AddOnImplBase<StandbyModeManagement::StandbyModeAddon> {
 public:
  explicit StandbyCheck(const Settings& settings) : settings_(settings) {}

  // It has no work of its own to wind down.
  void EnterStandbyMode(const Runtime::ServiceHolder&) override {}
  StandbyModeManagement::StandbyModeIssues GetStandbyModeIssues() override;

 private:
  const Settings& settings_;
};

}  // namespace Host
