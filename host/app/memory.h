// How the host's allocator gives memory back to the system.
#pragma once

namespace Host {

// Has every block of at least 256 KiB mapped apart and unmapped when freed. Left to itself the
// allocator raises that size to the largest block freed so far, so that after one long listing the
// bodies of the next ones stay in the heap and their pages are never given back.
void ReturnLargeBlocks();

}  // namespace Host
