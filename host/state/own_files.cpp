#include "host/state/own_files.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "common/system/user_info.h"
#include "common/thread/lock.h"
#include "host/errors.h"

namespace Host {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

constexpr std::string_view kNotRegular = "is not a regular file; put the file itself in its place";

std::string RunningUserName() {
  Common::UserInfo user;
  return Common::GetUserInfo(geteuid(), user) ? user.name : std::to_string(geteuid());
}

Common::Error Refusal(FileKind kind, const fs::path& path, std::string_view why) {
  return Failure(std::string(kind) + ' ' + path.string() + ' ' + std::string(why));
}

void CheckOwnFile(const struct stat& status, const fs::path& path, FileKind kind) {
  if (!S_ISREG(status.st_mode)) {
    throw Refusal(kind, path, kNotRegular);
  }
  // Whoever else may read a key can mint tokens or open the secrets; whoever may write a file of
  // the state, replace it.
  if (status.st_uid != geteuid()) {
    throw Refusal(kind, path,
                  "is not owned by the running user; if what it holds is yours, run as root: "
                  "chown " +
                      RunningUserName() + ' ' + path.string());
  }
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    throw Refusal(
        kind, path,
        "may be read or written by its group or by others; run: chmod 600 " + path.string());
  }
}

struct stat StatusOf(const fs::path& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) throw SystemFailure("cannot read " + path.string());
  return status;
}

// The user database has one cursor for the process.
Common::PlainMutex& UserDatabase() {
  static Common::PlainMutex mutex;
  return mutex;
}

// Whether nobody but the running user belongs to the group, as to a user's private group: neither
// by its list of members nor as a user's own group.
bool HoldsOnlyTheRunningUser(gid_t id) {
  const Common::ScopedLock lock(UserDatabase());
  const std::string name = RunningUserName();
  std::vector<char> buffer(1024);
  group entry{};
  group* found = nullptr;
  int result = 0;
  while ((result = getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found)) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (result != 0) return false;
  for (char** member = found != nullptr ? found->gr_mem : nullptr; member && *member; ++member) {
    if (name != *member) return false;
  }
  bool alone = true;
  setpwent();
  while (const passwd* const user = getpwent()) {
    if (user->pw_gid == id && user->pw_uid != geteuid()) {
      alone = false;
      break;
    }
  }
  endpwent();
  return alone;
}

// How another user could rename or replace what lies in the folder; empty when none can. The sticky
// bit keeps everybody but the owners of an entry, and of the folder, from renaming it.
std::string_view ThreatTo(const struct stat& folder) {
  if (folder.st_uid != 0 && folder.st_uid != geteuid()) return "another user owns it";
  if ((folder.st_mode & S_ISVTX) != 0) return "";
  if ((folder.st_mode & S_IWOTH) != 0) return "others may write it";
  if ((folder.st_mode & S_IWGRP) != 0 && !HoldsOnlyTheRunningUser(folder.st_gid)) {
    return "its group, which holds other users, may write it";
  }
  return "";
}

}  // namespace

OwnFile OpenOwnFile(const fs::path& path, int flags, FileKind kind, bool create) {
  const int mode = flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;  // No wait for a named pipe.
  Common::FileDescriptor file(open(path.c_str(), mode));
  if (!file && errno == ENOENT && create) {
    file.Reset(open(path.c_str(), mode | O_CREAT | O_EXCL, kOwnerOnly));
    // Another process made it meanwhile.
    if (!file && errno == EEXIST) file.Reset(open(path.c_str(), mode));
  }
  if (!file && errno == ENOENT) return {};
  if (!file && errno == ELOOP) {
    throw Refusal(kind, path, "is a symbolic link; put the file itself in its place");
  }
  if (!file && errno == EISDIR) throw Refusal(kind, path, kNotRegular);
  if (!file) throw SystemFailure("cannot open " + path.string());
  struct stat status {};
  if (fstat(file.Get(), &status) != 0) throw SystemFailure("cannot read " + path.string());
  CheckOwnFile(status, path, kind);
  return {std::move(file), FileId::Of(status)};
}

Presence FindFile(const fs::path& path, FileId id) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0)
    return errno == ENOENT ? Presence::kMissing : Presence::kReplaced;
  return FileId::Of(status) == id ? Presence::kInPlace : Presence::kReplaced;
}

fs::path CheckOwnFolder(const fs::path& path) {
  std::error_code error;
  fs::path folder = fs::canonical(path, error);
  if (error) throw Failure("cannot read " + path.string() + ": " + error.message());
  const std::string what = "the state folder " + folder.string();
  const struct stat status = StatusOf(folder);
  if (status.st_uid != geteuid()) throw Failure(what + " is not owned by the running user");
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw Failure(what + " may be written by its group or by others; run: chmod 700 " +
                  folder.string());
  }
  for (fs::path above = folder.parent_path();; above = above.parent_path()) {
    const std::string_view threat = ThreatTo(StatusOf(above));
    if (!threat.empty()) {
      throw Failure(what + " lies in " + above.string() + ", which another user may change (" +
                    std::string(threat) + "); put it in a folder of your own");
    }
    if (above == above.parent_path()) return folder;
  }
}

}  // namespace Host
