// What a folder passes on to the files and folders made in it: where it has a default ACL, that ACL
// takes the place of the umask and lets whoever it names use them. What is made through these
// functions takes nothing from the folder above: it has the mode that it was made with, less the
// umask, and no ACL.
#pragma once

#include <sys/types.h>

#include <string_view>
#include <system_error>

namespace Common {

// The attributes that hold a file's or folder's ACL, and the one that a folder passes on to what is
// made in it.
inline constexpr char kAccessAcl[] = "system.posix_acl_access";
inline constexpr char kDefaultAcl[] = "system.posix_acl_default";

// The process's umask, read without changing it, so that no other thread makes a file under
// another meanwhile; all permission bits of the group and others where the system does not tell.
mode_t CurrentUmask();

// Whether a file or folder made at `path` would take the default ACL of the folder that it lies in
// in place of the umask; true too where that folder's attributes cannot be read. Thread-safe.
bool WouldTakeAnAcl(std::string_view path);

// Leaves the entry just made, open as `descriptor` (with O_PATH too, as a device node or a named
// pipe may only be), with no ACL of its own nor one to pass on, and with `mode`; a folder keeps the
// set-group-ID bit that it took from the folder above. Returns why it cannot. Thread-safe.
[[nodiscard]] std::error_code DropAcl(int descriptor, mode_t mode);

}  // namespace Common
