#pragma once

namespace Host {

// The name of the SQLite file system that the state file opens with: the system's, with each write,
// truncation and sync asked of the file seam first (see InjectedFault), so that a fault put in
// there fails it as the system would. Registered on first use; thread-safe.
const char* StateFileSystem();

}  // namespace Host
