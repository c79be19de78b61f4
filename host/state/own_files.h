// The files and folders of a state folder, which are the running user's alone. Failures throw
// Common::Error with one line that names the file and what to run.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

#include "common/error/error.h"
#include "common/system/file_descriptor.h"
#include "host/state/accounts.h"
#include "host/state/file_id.h"

namespace Host {

// "cannot read <path>" or "cannot make the folder <folder>", and the text of errno. The path is the
// first on the way that the system refused; where it denied the running user access, the line also
// names the folder above, which denied it, with its owner, and says what to do.
Common::Error CannotRead(const std::filesystem::path& path,
                         Common::LineTag where = Common::LineTag::Here());
Common::Error CannotMake(const std::filesystem::path& folder,
                         Common::LineTag where = Common::LineTag::Here());

// The word as bash reads it back as that one word, byte for byte: as it stands where nothing in it
// quotes, expands or splits, else between single quotes. A word that is not UTF-8, or holds a
// control or format character, is written as $'...', with \xNN for each byte that is not
// printable ASCII, so that it is the same after the error text's UTF-16 and shows on a terminal as
// bash reads it.
std::string ShellWord(std::string_view word);

// The path as every refusal names it, so that bash reads it back as the path's bytes: its
// ShellWord.
std::string ShellPath(const std::filesystem::path& path);

// "run: " and the command of `words`, each a ShellWord, so that a refusal that ends with it can be
// pasted into bash as it stands and names the same bytes.
std::string RunCommand(std::initializer_list<std::string_view> words);

// What a refusal calls the file, such as "the key file".
using FileKind = std::string_view;

inline constexpr FileKind kStateFolderKind = "the state folder";

// An open file of the state folder.
struct OwnFile {
  Common::FileDescriptor descriptor;  // None when the file is missing.
  FileId id;
};

// Opens the file at `path` with `flags` (O_RDONLY or O_RDWR) without following a symbolic link and
// without waiting, as for a named pipe, and refuses it unless it is a regular file that the running
// user owns and nobody else may read or write. A file that the system does not let the running
// user open is refused for what its entry shows, with its owner and what to run, as an open one is.
// With `create`, a missing file is made with mode 0600 and no ACL, whatever the folder passes on,
// and never replaces another; without, a missing file gives no descriptor.
OwnFile OpenOwnFile(const std::filesystem::path& path, int flags, FileKind kind,
                    bool create = false);

// Where the file of `id` is now.
enum class Presence {
  kInPlace,
  kMissing,
  kReplaced,  // Another file, or what cannot be looked at, has its path.
};
Presence FindFile(const std::filesystem::path& path, FileId id);

// Where a path leads: absolute, its symbolic links followed as far as it exists, and the rest as
// written. A link that another user owns (neither root nor the running user) is refused, as the
// kernel's protected_symlinks refuses one in a sticky folder: its owner may point it elsewhere at
// any time.
struct ResolvedPath {
  std::filesystem::path path;
  bool throughLink = false;  // Whether a symbolic link was followed.
};
ResolvedPath ResolvePath(const std::filesystem::path& path,
                         const Accounts& accounts = SystemAccounts());

// Refuses a folder of a state that another user could change, or read what is made in it: one that
// is not a folder or not the running user's, that others may write, or that a group or an entry of
// its ACL that holds another user may write; one whose default ACL, which a new file or folder
// takes in place of the umask, lets anybody but its owner use what is made in it; or one that lies
// below a folder that another user may change, or that it reaches through another user's link. Each
// folder above must be the running user's or root's; one that others may write must be sticky, as
// /tmp is, and one that a group or an ACL entry lets others write must be sticky too. A group that
// holds no user but the running one (a user's private group) is the running user's; an entry for
// root, who may do all anyway, grants nothing. A folder that is not there yet is judged by the
// folders above it, so that a refusal comes before anything is made. A folder whose path, links
// followed, is not UTF-8, in which the plug-in cannot name its files, is refused before all of
// these, as no command mends it; so is one whose path as given is not UTF-8 where the way to it
// cannot be followed, as below a folder that keeps the running user out, before the refusal of what
// stopped it. Returns the folder's path without symbolic links.
//
// Who belongs to a group is what `accounts` enumerate, read once for a check; a refusal calls the
// folder `kind`. Thread-safe.
std::filesystem::path CheckOwnFolder(const std::filesystem::path& path,
                                     const Accounts& accounts = SystemAccounts(),
                                     FileKind kind = kStateFolderKind);

// Makes the folder in one that exists, its owner's alone from the moment it exists whatever the
// umask, and without an ACL: what its parent's default ACL would pass on to it, it would pass on to
// all that is made in it. A folder that is there already is left as it is. Returns why it cannot.
[[nodiscard]] std::error_code MakeOwnFolder(const std::filesystem::path& path);

}  // namespace Host
