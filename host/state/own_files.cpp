#include "host/state/own_files.h"

#include <endian.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/system/made_entry.h"
#include "common/text/hex.h"
#include "common/text/strings.h"
#include "host/errors.h"
#include "host/state/file_calls.h"

namespace Host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNotRegular = "is not a regular file; put the file itself in its place";

// How many links a path may pass through, as the kernel counts them.
constexpr int kMostLinks = 40;

// A name of the accounts, or the number where they have none.
std::string Named(const std::optional<std::string>& name, std::uint32_t id) {
  return name.value_or(std::to_string(id));
}

std::string RunningUserName() { return Named(SystemAccounts().UserName(geteuid()), geteuid()); }

Common::Error Refusal(FileKind kind, const fs::path& path, std::string_view why) {
  return Failure(std::string(kind) + ' ' + ShellPath(path) + ' ' + std::string(why));
}

void CheckOwnFile(const struct stat& status, const fs::path& path, FileKind kind) {
  if (!S_ISREG(status.st_mode)) {
    throw Refusal(kind, path, kNotRegular);
  }
  // Whoever else may read a key can mint tokens or open the secrets; whoever may write a file of
  // the state, replace it.
  if (status.st_uid != geteuid()) {
    throw Refusal(kind, path,
                  "is owned by the user " +
                      Named(SystemAccounts().UserName(status.st_uid), status.st_uid) +
                      ", not by the running user; if what it holds is yours, as root, " +
                      RunCommand({"chown", RunningUserName(), path.string()}));
  }
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    throw Refusal(kind, path,
                  "may be read or written by its group or by others; " +
                      RunCommand({"chmod", "600", path.string()}));
  }
}

// A file that the system would not open for the running user is judged by its entry, which lstat
// reads without access to the file, so that the refusal names its owner and what to run as the
// refusal of an open file does; one of theirs is refused where its mode keeps them out.
[[noreturn]] void RefuseUnopened(const fs::path& path, int flags, FileKind kind) {
  const int error = errno;
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0) {
    CheckOwnFile(status, path, kind);
    const mode_t needed = (flags & O_ACCMODE) == O_RDONLY ? S_IRUSR : S_IRUSR | S_IWUSR;
    if (error == EACCES && (status.st_mode & needed) != needed) {
      throw Refusal(kind, path,
                    "may not be read or written by its owner, the running user; " +
                        RunCommand({"chmod", "600", path.string()}));
    }
  }
  errno = error;
  throw SystemFailure("cannot open " + ShellPath(path));
}

struct stat StatusOf(const fs::path& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) throw CannotRead(path);
  return status;
}

// Which groups hold a user other than the running one, as the accounts say at the time of one
// check. The users are enumerated once, when a group is first asked about.
class Groups {
 public:
  explicit Groups(const Accounts& accounts) : accounts_(accounts) {}

  // Whether nobody but the running user belongs to the group, as to a user's private group:
  // neither by its list of members nor as a user's own group.
  bool HoldOnlyTheRunningUser(gid_t id) {
    const auto [judged, added] = judged_.try_emplace(id, false);
    if (added) judged->second = !ListsAnotherMember(id) && !OthersOwnGroups().contains(id);
    return judged->second;
  }

  std::string UserName(uid_t id) const { return Named(accounts_.UserName(id), id); }
  std::string GroupName(gid_t id) const { return Named(accounts_.GroupName(id), id); }

 private:
  bool ListsAnotherMember(gid_t id) const {
    const std::optional<std::vector<std::string>> members = accounts_.MembersOf(id);
    if (!members) return true;  // What cannot be read may hold anybody.
    const std::string name = UserName(geteuid());
    return std::ranges::any_of(*members,
                               [&name](const std::string& member) { return member != name; });
  }

  const std::set<gid_t>& OthersOwnGroups() {
    if (othersOwn_) return *othersOwn_;
    othersOwn_.emplace();
    for (const Accounts::User& user : accounts_.Users()) {
      if (user.id != geteuid()) othersOwn_->insert(user.group);
    }
    return *othersOwn_;
  }

  const Accounts& accounts_;
  std::map<gid_t, bool> judged_;
  std::optional<std::set<gid_t>> othersOwn_;
};

// An entry of an extended ACL as the kernel keeps it in system.posix_acl_access and
// system.posix_acl_default, after a header that holds the version: all little-endian.
struct AclEntry {
  std::uint16_t tag;
  std::uint16_t permissions;
  std::uint32_t id;
};
using Acl = std::vector<AclEntry>;
// The folder's own permissions, and what a file or folder made in it takes for its own, and a
// folder passes on in turn.
using Common::kAccessAcl;
using Common::kDefaultAcl;
constexpr std::uint32_t kAclVersion = 2;
constexpr std::uint16_t kAclOwner = 0x01;
constexpr std::uint16_t kAclNamedUser = 0x02;
constexpr std::uint16_t kAclOwningGroup = 0x04;
constexpr std::uint16_t kAclNamedGroup = 0x08;
constexpr std::uint16_t kAclMask = 0x10;
constexpr std::uint16_t kAclOthers = 0x20;
constexpr std::uint16_t kAclWrite = 0x02;

// None when the folder has no such ACL, or its file system none at all.
std::optional<Acl> ReadAcl(const fs::path& folder, const char* attribute) {
  std::vector<char> bytes(256);
  ssize_t size = 0;
  while ((size = lgetxattr(folder.c_str(), attribute, bytes.data(), bytes.size())) < 0 &&
         errno == ERANGE) {
    bytes.resize(bytes.size() * 2);
  }
  if (size < 0 && (errno == ENODATA || errno == ENOTSUP)) return std::nullopt;
  std::uint32_t version = 0;
  const auto length = static_cast<std::size_t>(std::max<ssize_t>(size, 0));
  if (length >= sizeof version) std::memcpy(&version, bytes.data(), sizeof version);
  if (size < 0 || le32toh(version) != kAclVersion ||
      (length - sizeof version) % sizeof(AclEntry) != 0) {
    throw SystemFailure("cannot read the ACL of " + ShellPath(folder));
  }
  Acl acl((length - sizeof version) / sizeof(AclEntry));
  std::memcpy(acl.data(), bytes.data() + sizeof version, acl.size() * sizeof(AclEntry));
  for (AclEntry& entry : acl) {
    entry = {le16toh(entry.tag), le16toh(entry.permissions), le32toh(entry.id)};
  }
  return acl;
}

// What the entry lets its user or group do: the mask bounds every entry but the owner's and
// others'.
std::uint16_t Allowed(const Acl& acl, const AclEntry& entry) {
  const auto mask = std::ranges::find(acl, kAclMask, &AclEntry::tag);
  const bool bounded = entry.tag != kAclOwner && entry.tag != kAclOthers && mask != acl.end();
  return bounded ? entry.permissions & mask->permissions : entry.permissions;
}

// Who but its owner and root may write the folder, such as "others may write it": empty when
// nobody may. A group that holds the running user alone is theirs. Where the folder has an extended
// ACL, its owning group's entry says what that group may, and the mask bounds it and every named
// entry; the group bits of the mode show the mask. The folder's owner is root or the running user,
// as the callers make sure.
std::string OtherWriters(const fs::path& folder, const struct stat& status, Groups& groups) {
  if ((status.st_mode & S_IWOTH) != 0) return "others may write it";
  const std::optional<Acl> acl = ReadAcl(folder, kAccessAcl);
  const auto mayWrite = [&acl](const AclEntry& entry) {
    return (Allowed(*acl, entry) & kAclWrite) != 0;
  };
  const bool groupWrites =
      acl ? std::ranges::any_of(*acl,
                                [&](const AclEntry& entry) {
                                  return entry.tag == kAclOwningGroup && mayWrite(entry);
                                })
          : (status.st_mode & S_IWGRP) != 0;
  if (groupWrites && !groups.HoldOnlyTheRunningUser(status.st_gid)) {
    return "its group, which holds other users, may write it";
  }
  for (const AclEntry& entry : acl ? *acl : Acl()) {
    if (!mayWrite(entry)) continue;
    if (entry.tag == kAclNamedUser && entry.id != 0 && entry.id != geteuid()) {
      return "the user " + groups.UserName(entry.id) + " may write it through its ACL";
    }
    if (entry.tag == kAclNamedGroup && !groups.HoldOnlyTheRunningUser(entry.id)) {
      return "the group " + groups.GroupName(entry.id) +
             ", which holds other users, may write it through its ACL";
    }
  }
  return "";
}

// Who but its owner and root may use, in any way, what is made in the folder, such as "others":
// empty when nobody may. Its default ACL, where it has one, is the ACL of each new file and folder,
// less what the mode that it is made with withholds, and the umask has no say. What is made belongs
// to the folder's group where the folder is set-group-ID, and to the running user's otherwise.
std::string DefaultGrantees(const fs::path& folder, const struct stat& status, Groups& groups) {
  const std::optional<Acl> acl = ReadAcl(folder, kDefaultAcl);
  const gid_t madeGroup = (status.st_mode & S_ISGID) != 0 ? status.st_gid : getegid();
  const auto otherGroup = [&groups](gid_t id) {
    return groups.HoldOnlyTheRunningUser(id)
               ? ""
               : "the group " + groups.GroupName(id) + ", which holds other users,";
  };
  for (const AclEntry& entry : acl ? *acl : Acl()) {
    if (Allowed(*acl, entry) == 0) continue;
    std::string grantees;
    if (entry.tag == kAclNamedUser && entry.id != 0 && entry.id != geteuid()) {
      grantees = "the user " + groups.UserName(entry.id);
    } else if (entry.tag == kAclOwningGroup) {
      grantees = otherGroup(madeGroup);
    } else if (entry.tag == kAclNamedGroup) {
      grantees = otherGroup(entry.id);
    } else if (entry.tag == kAclOthers) {
      grantees = "others";
    }
    if (!grantees.empty()) return grantees;
  }
  return "";
}

// How another user could rename or replace what lies in the folder; empty when none can. The sticky
// bit keeps everybody but the owners of an entry, and of the folder, from renaming it.
std::string ThreatTo(const fs::path& folder, Groups& groups) {
  const struct stat status = StatusOf(folder);
  if (status.st_uid != 0 && status.st_uid != geteuid()) return "another user owns it";
  if ((status.st_mode & S_ISVTX) != 0) return "";
  return OtherWriters(folder, status, groups);
}

// The words of a refusal for the state folder, which name the path as given too where a link led
// elsewhere.
std::string NameOf(FileKind kind, const fs::path& given, const ResolvedPath& resolved) {
  return std::string(kind) + ' ' + ShellPath(resolved.path) +
         (resolved.throughLink ? ", to which " + ShellPath(given) + " leads," : "");
}

constexpr std::string_view kGiveYourOwn = "give a folder of your own with --state DIR";

// The plug-in names the files below the system root in UTF-16: a path that does not come back from
// it as the same bytes, as one that is not UTF-8, would lead its files to another folder.
void RequireNamedAlike(const std::string& what, const fs::path& folder) {
  if (Common::ConvertToUtf8(Common::ToUtf16String(folder.native())) == folder.native()) return;
  throw Failure(what +
                " has a path that is not UTF-8, in which the plug-in cannot name the files that it "
                "keeps there; give a folder whose path is UTF-8 with --state DIR");
}

// "<line>: <the text of errno>". Where the system denied the running user access to `path`, the
// first on the way that it refused, the folder above it is the one that denied it, which the line
// names with its owner.
Common::Error DeniedAccess(const std::string& line, const fs::path& path, std::string_view denied,
                           Common::LineTag where) {
  const int error = errno;
  Common::Error failure = SystemFailure(line, where);
  if (error != EACCES) return failure;
  const fs::path above = fs::absolute(path).parent_path();
  struct stat status {};
  const std::string owner =
      lstat(above.c_str(), &status) == 0
          ? "the user " + Named(SystemAccounts().UserName(status.st_uid), status.st_uid)
          : "another user";
  return Failure(Common::ConvertToUtf8(failure.GetText()) + "; " + ShellPath(above) + ", which " +
                     owner + " owns, " + std::string(denied) + "; " + std::string(kGiveYourOwn),
                 where);
}

// Whether a shell reads the word as it stands: nothing in it quotes, expands or splits.
bool IsPlainWord(std::string_view word) {
  constexpr std::string_view kPlain = "_@%+=:,./-";
  return !word.empty() && std::ranges::all_of(word, [&kPlain](char c) {
    return Common::IsAsciiLetter(c) || Common::IsAsciiDigit(c) || kPlain.find(c) != kPlain.npos;
  });
}

// Whether the word, between single quotes, shows on a terminal as the bytes that a shell reads
// from it: UTF-8 that a log line would show as it stands, with no control or format character.
bool IsShownAsItIs(std::string_view word) { return Common::EscapeForLog(word) == word; }

// The word as bash's $'...' reads it back, byte for byte, in printable ASCII alone: the error text
// that a refusal becomes is UTF-16, which keeps no byte that is not UTF-8.
void AppendAsAnsiC(std::string& command, std::string_view word) {
  constexpr unsigned char kDelete = 0x7F;
  command += "$'";
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'') {
      command += '\\';
      command += c;
    } else if (byte >= ' ' && byte < kDelete) {
      command += c;
    } else {
      command += "\\x";
      Common::AppendHexByte(command, byte);
    }
  }
  command += '\'';
}

// Where the way cannot be followed, the path as given is all there is to judge: one that is not
// UTF-8 is refused for that before the folder or the link that stopped the way.
ResolvedPath ResolveNamedAlike(const fs::path& path, const Accounts& accounts, FileKind kind) {
  try {
    return ResolvePath(path, accounts);
  } catch (const Common::Error&) {
    const fs::path given = fs::absolute(path);
    RequireNamedAlike(std::string(kind) + ' ' + ShellPath(given), given);
    throw;
  }
}

}  // namespace

std::string ShellWord(std::string_view word) {
  if (IsPlainWord(word)) return std::string(word);
  std::string quoted;
  if (!IsShownAsItIs(word)) {
    AppendAsAnsiC(quoted, word);
    return quoted;
  }
  // Between single quotes everything stands as it is but the quote, which closes them.
  quoted += '\'';
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

std::string ShellPath(const fs::path& path) { return ShellWord(path.native()); }

std::string RunCommand(std::initializer_list<std::string_view> words) {
  std::string command = "run:";
  for (const std::string_view word : words) command.append(" ").append(ShellWord(word));
  return command;
}

Common::Error CannotRead(const fs::path& path, Common::LineTag where) {
  return DeniedAccess("cannot read " + ShellPath(path), path, "keeps the running user out", where);
}

Common::Error CannotMake(const fs::path& folder, Common::LineTag where) {
  return DeniedAccess("cannot make the folder " + ShellPath(folder), folder,
                      "does not let the running user write in it", where);
}

OwnFile OpenOwnFile(const fs::path& path, int flags, FileKind kind, bool create) {
  const int mode = flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;  // No wait for a named pipe.
  Common::FileDescriptor file(OpenFile(path, mode));
  if (!file && errno == ENOENT && create) {
    file.Reset(MakeFile(path, mode));
    if (!file && errno != EEXIST) throw SystemFailure("cannot make " + ShellPath(path));
    // Another process made it meanwhile.
    if (!file) file.Reset(OpenFile(path, mode));
  }
  if (!file && errno == ENOENT) return {};
  if (!file && errno == ELOOP) {
    throw Refusal(kind, path, "is a symbolic link; put the file itself in its place");
  }
  if (!file && errno == EISDIR) throw Refusal(kind, path, kNotRegular);
  if (!file) RefuseUnopened(path, flags, kind);
  struct stat status {};
  if (fstat(file.Get(), &status) != 0) throw SystemFailure("cannot read " + ShellPath(path));
  CheckOwnFile(status, path, kind);
  return {std::move(file), FileId::Of(status)};
}

Presence FindFile(const fs::path& path, FileId id) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0)
    return errno == ENOENT ? Presence::kMissing : Presence::kReplaced;
  return FileId::Of(status) == id ? Presence::kInPlace : Presence::kReplaced;
}

ResolvedPath ResolvePath(const fs::path& given, const Accounts& accounts) {
  const fs::path absolute = fs::absolute(given);
  std::deque<fs::path> left(std::next(absolute.begin()), absolute.end());
  ResolvedPath resolved{.path = absolute.root_path()};
  for (int links = 0; !left.empty();) {
    const fs::path part = std::move(left.front());
    left.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      resolved.path = resolved.path.parent_path();
      continue;
    }
    const fs::path next = resolved.path / part;
    struct stat status {};
    const bool found = lstat(next.c_str(), &status) == 0;
    if (!found && errno != ENOENT && errno != ENOTDIR) {
      throw CannotRead(next);
    }
    // What is missing, or lies below a file, is made or refused later.
    if (!found || !S_ISLNK(status.st_mode)) {
      resolved.path = next;
      continue;
    }
    if (status.st_uid != 0 && status.st_uid != geteuid()) {
      throw Failure("the path " + ShellPath(given) + " leads through " + ShellPath(next) +
                    ", a symbolic link of the user " +
                    Named(accounts.UserName(status.st_uid), status.st_uid) +
                    ", who may point it elsewhere; give the folder's own path");
    }
    std::error_code error;
    const fs::path target = fs::read_symlink(next, error);
    if (error || ++links > kMostLinks) {
      throw Failure("cannot follow " + ShellPath(next) + ": " +
                    (error ? error.message() : "too many levels of symbolic links"));
    }
    resolved.throughLink = true;
    const fs::path relative = target.relative_path();
    left.insert(left.begin(), relative.begin(), relative.end());
    if (target.is_absolute()) resolved.path = target.root_path();
  }
  return resolved;
}

fs::path CheckOwnFolder(const fs::path& path, const Accounts& accounts, FileKind kind) {
  const ResolvedPath resolved = ResolveNamedAlike(path, accounts, kind);
  const fs::path& folder = resolved.path;
  const std::string what = NameOf(kind, path, resolved);
  // No command mends it, so it comes before every refusal that gives one.
  RequireNamedAlike(what, folder);
  Groups groups(accounts);
  struct stat status {};
  if (lstat(folder.c_str(), &status) == 0) {
    if (!S_ISDIR(status.st_mode)) {
      throw Failure(what + " is not a folder; " + std::string(kGiveYourOwn));
    }
    if (status.st_uid != geteuid()) {
      throw Failure(what + " is not owned by the running user; " + std::string(kGiveYourOwn));
    }
    const std::string threat = OtherWriters(folder, status, groups);
    if (!threat.empty()) {
      throw Failure(what + " may be changed by another user (" + threat + "); " +
                    RunCommand({"chmod", "700", folder.string()}));
    }
    const std::string grantees = DefaultGrantees(folder, status, groups);
    if (!grantees.empty()) {
      throw Failure(what + " may be read by another user (its default ACL lets " + grantees +
                    " use what is made in it); setfacl comes with the package acl; " +
                    RunCommand({"setfacl", "-R", "-k", folder.string()}));
    }
  } else if (errno != ENOENT && errno != ENOTDIR) {
    throw CannotRead(folder);
  }
  for (fs::path above = folder.parent_path();; above = above.parent_path()) {
    struct stat found {};
    if (lstat(above.c_str(), &found) == 0) {
      if (const std::string threat = ThreatTo(above, groups); !threat.empty()) {
        std::string line = what + " lies in " + ShellPath(above);
        line.append(", which another user may change (").append(threat).append("); ");
        line.append(kGiveYourOwn);
        // Its owner may take away every other user's write at once: with an ACL, the group's
        // bits are its mask, which bounds every entry but the owner's and others'.
        if (found.st_uid == geteuid())
          line.append(", or ").append(RunCommand({"chmod", "go-w", above.native()}));
        throw Failure(line);
      }
    }
    if (above == above.parent_path()) return folder;
  }
}

std::error_code MakeOwnFolder(const fs::path& path) {
  const Common::FileDescriptor made(MakeFolder(path));
  return made || errno == EEXIST ? std::error_code()
                                 : std::error_code(errno, std::generic_category());
}

}  // namespace Host
