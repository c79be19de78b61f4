#pragma once

#include <cstdint>
#include <functional>

namespace Common {

// Calls `onFrame` with one line for each frame of the calling thread, innermost (this function)
// first, until it returns false. Returns its last result; false when there is no frame.
bool PrintBacktrace(std::uint32_t maxFrames,
                    const std::function<bool(std::uint32_t index, const char* line)>& onFrame);

}  // namespace Common
