#pragma once

#include <cstdint>

namespace Common {

// Fills the buffer from the system's random devices. When the device cannot be read, a strict call
// fails and any other falls back to rand(): secrets need `strict`. Thread-safe.
bool GenerateRandom(void* buffer, std::uint32_t size, bool strict);

}  // namespace Common
