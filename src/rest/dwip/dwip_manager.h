#pragma once

#include <cstdint>

#include "common/error/error.h"

namespace DwipManagement {

// The service may report other values too.
enum class State : std::uint32_t { Inactive = 1, Active = 2 };

// Controls the machine's remote-management feature: ComponentId::DwipManager. Thread-safe.
class DwipManager {
 public:
  virtual ~DwipManager() = default;

  virtual Common::Error GetState(State& state) = 0;
  virtual Common::Error Deactivate() = 0;
};

}  // namespace DwipManagement
