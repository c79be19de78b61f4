#pragma once

#include <vector>

#include "common/text/string.h"
#include "runtime/service_holder.h"

namespace StandbyModeManagement {

using StandbyModeIssues = std::vector<Common::String>;

// An add-on of the service that has a say in whether the machine may stand by. Thread-safe.
class StandbyModeAddon {
 public:
  virtual ~StandbyModeAddon() = default;

  virtual void EnterStandbyMode(const Runtime::ServiceHolder& services) = 0;
  // What speaks against it.
  virtual StandbyModeIssues GetStandbyModeIssues() = 0;
};

}  // namespace StandbyModeManagement
