// What the host does to its own process before it touches a secret.
#pragma once

namespace Host {

// Keeps the process out of core dumps and away from other processes of its user that would read
// its memory: both would show the keys of the state folder. Throws Common::Error.
void MakeUndumpable();

}  // namespace Host
