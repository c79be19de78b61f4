// The records in which requests travel to the service's task engine and its facade.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "por/model/view.h"
#include "runtime/activity_origin.h"

namespace Duv {

// The plug-in fills the request type, the argument and the origin; the rest is the service's.
struct Message {
  Common::String text{};
  Common::Guid requestType{};
  std::shared_ptr<const Por::View::Unit> argument{};
  std::optional<ActivityOrigin> origin{};
  std::shared_ptr<const Por::View::Unit> environment{};
  std::array<std::uint8_t, 16> token{};
  std::string sender{};
};

// A message as the task engine can execute it. The service's translator fills it and its brain
// reads it; the plug-in only carries it from the one to the other.
struct CommandRoute {
  Message message{};
};

}  // namespace Duv
