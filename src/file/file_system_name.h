#pragma once

#include <cstdint>

namespace Common {

// The lower-case name of a file-system type as statfs numbers it; empty, never null, for others.
const char* GetFileSystemName(std::uint32_t type);

}  // namespace Common
