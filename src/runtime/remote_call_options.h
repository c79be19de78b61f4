#pragma once

#include <array>
#include <cstdint>
#include <functional>

// The options of the service's operations that call a remote server. Their meaning is the
// service's; the plug-in always passes these defaults.
struct RemoteCallOptions {
  std::uint32_t retries = 0;
  std::uint32_t connectTimeoutSeconds = 30;
  std::uint32_t transferTimeoutSeconds = 30;
  std::uint32_t flags = 0;
  std::array<std::function<void()>, 2> callbacks;
};
