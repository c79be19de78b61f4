// The stand-ins whose whole state is one host setting.
//
// Thread-safe, as the settings are.
#pragma once

#include "host/platform/scheduler.h"
#include "host/state/settings.h"
#include "rest/dwip/dwip_manager.h"
#include "rest/tenant_settings/settings.h"

namespace Host {

class StoredTenantSettings final : public TenantSettings::Settings {
 public:
  explicit StoredTenantSettings(const Host::Settings& settings) : settings_(settings) {}

  bool IsEnhancedSecurityEnabled(const RemoteCallOptions& options) override;

 private:
  const Host::Settings& settings_;
};

class StoredDwipManager final : public DwipManagement::DwipManager {
 public:
  explicit StoredDwipManager(Settings& settings) : settings_(settings) {}

  Common::Error GetState(DwipManagement::State& state) override;
  Common::Error Deactivate() override;

 private:
  Settings& settings_;
};

// Stands behind the scheduler library for as long as it lives. A postponement runs out by the
// clock, also while the host is down.
class StoredScheduler final : public Scheduler, Common::NonCopyable {
 public:
  explicit StoredScheduler(Settings& settings) : settings_(settings) { SetScheduler(this); }
  ~StoredScheduler() override { SetScheduler(nullptr); }

  std::uint32_t GetPostponement() override;
  void SetPostponement(std::uint32_t seconds) override;

 private:
  Settings& settings_;
};

}  // namespace Host
