#pragma once

#include "runtime/remote_call_options.h"

namespace TenantSettings {

// The settings of the tenant that manages this machine: ComponentId::TenantSettings.
// Thread-safe. Throws Common::Error.
class Settings {
 public:
  virtual ~Settings() = default;

  virtual bool IsEnhancedSecurityEnabled(const RemoteCallOptions& options) = 0;
};

}  // namespace TenantSettings
