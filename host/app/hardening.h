// What the host does to its own process before it touches a secret.
#pragma once

namespace Host {

// Keeps the process out of core dumps and away from other processes of its user that would read
// its memory: both would show the keys of the state folder. Throws Common::Error.
void MakeUndumpable();

// Makes all that the process and its children create their owner's alone, as everything in the
// state folder is, whatever the umask that it was given: the plug-in makes its system paths with
// the modes that a service gives them.
void KeepFilesPrivate();

}  // namespace Host
