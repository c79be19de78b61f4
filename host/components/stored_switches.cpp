#include "host/components/stored_switches.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "host/components/setting_keys.h"

namespace Host {

using DwipManagement::State;

bool StoredTenantSettings::IsEnhancedSecurityEnabled(const RemoteCallOptions&) {
  return settings_.GetNumber(kEnhancedSecuritySetting) != 0;
}

Common::Error StoredDwipManager::GetState(State& state) {
  state = static_cast<State>(
      settings_.GetNumber(kDwipStateSetting, static_cast<std::int64_t>(State::Active)));
  return {};
}

Common::Error StoredDwipManager::Deactivate() try {
  settings_.Set(kDwipStateSetting, std::to_string(static_cast<int>(State::Inactive)));
  return {};
} catch (const Common::Error& error) {
  return error;
}

std::uint32_t StoredScheduler::GetPostponement() {
  const std::int64_t now = std::time(nullptr);
  const std::int64_t latest = now + std::numeric_limits<std::uint32_t>::max();
  return std::clamp(settings_.GetNumber(kPostponedUntilSetting), now, latest) - now;
}

void StoredScheduler::SetPostponement(std::uint32_t seconds) {
  settings_.Set(kPostponedUntilSetting,
                std::to_string(seconds == 0 ? 0 : std::time(nullptr) + seconds));
}

}  // namespace Host
