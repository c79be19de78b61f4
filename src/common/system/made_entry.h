// The one maker of what the host and the plug-in make. A folder that has a default ACL passes it on
// to each file and folder made in it, in place of the umask, and lets whoever it names use them.
// What is made here takes nothing from the folder above: it has no ACL and the mode that its maker
// asked for, and nobody but its owner may use it before.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <system_error>

namespace Common {

// The attributes that hold a file's or folder's ACL, and the one that a folder passes on to what is
// made in it.
inline constexpr char kAccessAcl[] = "system.posix_acl_access";
inline constexpr char kDefaultAcl[] = "system.posix_acl_default";

// The process's umask, read without changing it, so that no other thread makes a file under
// another meanwhile; all permission bits of the group and others where the system does not tell.
mode_t CurrentUmask();

// Leaves the entry just made, open as `descriptor` (with O_PATH too, as a device node or a named
// pipe may only be), with no ACL of its own nor one to pass on, and with `mode`; a folder keeps the
// set-group-ID bit that it took from the folder above. Returns why it cannot. Thread-safe.
[[nodiscard]] std::error_code DropAcl(int descriptor, mode_t mode);

// Whether a file or folder made at `path` would take the default ACL of the folder that it lies in
// in place of the umask; true too where that folder's attributes cannot be read. Thread-safe.
bool WouldTakeAnAcl(const std::string& path);

// Gives what `make` made at `path`, open as `made`, `mode` and, where the folder passed an ACL on
// to it, no ACL, or removes it where that cannot be. Returns `made`, or -1 with errno. For
// MakeEntry.
int KeepMadeEntry(int made, const std::string& path, mode_t mode, bool passedOn);

// Makes the entry at `path` with `make`, which is given the mode to make it with, as open with
// O_CREAT | O_EXCL, mkostemp, mkdir and mknod are, and returns a descriptor of what it made (opened
// with O_PATH where the call opens nothing), or -1 with errno where it made nothing. `path` is read
// once `make` returns, so that a template that it fills in, as mkostemp's is, names the entry.
//
// Whatever the folder above passes on, what it makes is its owner's alone until it has no ACL, and
// then has `mode`, which the umask does not bound: a caller that the umask is to bound takes it
// away first. Where the folder passes an ACL on, or its ACL cannot be read, the entry is made
// owner-only and the ACL dropped; where that cannot be, nothing is left at `path`. Returns the
// descriptor, which the caller owns, or -1 with errno. Thread-safe.
template <typename Make>
int MakeEntry(const std::string& path, mode_t mode, const Make& make) {
  const bool passedOn = WouldTakeAnAcl(path);
  return KeepMadeEntry(make(passedOn ? mode & S_IRWXU : mode), path, mode, passedOn);
}

// A folder, or a device node, a named pipe or a socket of `device` (see mknod), made as MakeEntry
// makes entries; a descriptor opened with O_PATH, or -1 with errno.
int MakeFolder(const std::string& path, mode_t mode);
int MakeNode(const std::string& path, mode_t mode, dev_t device);

}  // namespace Common
