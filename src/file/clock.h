#pragma once

#include <chrono>
#include <cstdint>

namespace File {

// The wall clock in milliseconds since the epoch.
inline std::uint64_t GetTimeMs() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

}  // namespace File
