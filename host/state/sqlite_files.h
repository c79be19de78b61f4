#pragma once

namespace Host {

// The name of the SQLite file system that the state file opens with: the system's, with each
// making, opening, write, truncation, sync and mapping of shared memory asked of the file seam
// first (see InjectedFault), so that a fault put in there fails it as the system would, and each
// file that SQLite would make beside the state file made first by the seam's maker. Registered on
// first use; thread-safe.
const char* StateFileSystem();

}  // namespace Host
