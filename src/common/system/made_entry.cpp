#include "common/system/made_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace Common {
namespace {

// Where a file system keeps no ACL, or the entry has none.
bool HasNoAcl(int error) { return error == ENODATA || error == ENOTSUP; }

// A descriptor with O_PATH of what was just made at `path`, or -1 with errno and nothing left
// there.
int OpenMade(const std::string& path, int flags) {
  const int made = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC | flags);
  if (made < 0) {
    const int error = errno;
    std::remove(path.c_str());
    errno = error;
  }
  return made;
}

}  // namespace

mode_t CurrentUmask() {
  // The system has told since Linux 4.7; umask() itself would change it for every thread.
  std::ifstream status("/proc/self/status");
  constexpr std::string_view kField = "Umask:\t";
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with(kField)) continue;
    unsigned mask = 0;
    const char* const end = line.data() + line.size();
    const auto [rest, error] = std::from_chars(line.data() + kField.size(), end, mask, 8);
    if (error == std::errc() && rest == end) return static_cast<mode_t>(mask & ACCESSPERMS);
    break;
  }
  return S_IRWXG | S_IRWXO;
}

bool WouldTakeAnAcl(const std::string& path) {
  std::string_view named = path;
  while (named.size() > 1 && named.ends_with('/')) named.remove_suffix(1);
  const std::size_t slash = named.find_last_of('/');
  const std::string folder = slash == std::string_view::npos ? "."
                             : slash == 0                    ? "/"
                                                             : std::string(named.substr(0, slash));
  return getxattr(folder.c_str(), kDefaultAcl, nullptr, 0) >= 0 || !HasNoAcl(errno);
}

std::error_code DropAcl(int descriptor, mode_t mode) {
  const auto failed = [] { return std::error_code(errno, std::generic_category()); };
  struct stat status {};
  if (fstat(descriptor, &status) != 0) return failed();
  // A descriptor opened with O_PATH, as a node's is, serves the calls that take a path only.
  const std::string named = "/proc/self/fd/" + std::to_string(descriptor);
  const auto remove = [&](const char* acl) {
    const bool removed = fremovexattr(descriptor, acl) == 0 ||
                         (errno == EBADF && removexattr(named.c_str(), acl) == 0);
    return removed || HasNoAcl(errno);
  };
  // Only a folder has one to pass on.
  if ((S_ISDIR(status.st_mode) && !remove(kDefaultAcl)) || !remove(kAccessAcl)) return failed();
  // The mode's group bits are the mask of an ACL, so they are set once it is gone.
  const mode_t kept = mode | (S_ISDIR(status.st_mode) ? status.st_mode & S_ISGID : 0);
  const bool changed =
      fchmod(descriptor, kept) == 0 || (errno == EBADF && chmod(named.c_str(), kept) == 0);
  return changed ? std::error_code() : failed();
}

int KeepMadeEntry(int made, const std::string& path, mode_t mode, bool passedOn) {
  if (made < 0) return -1;
  // Without an ACL, the entry has `mode` less the umask, which may have taken the owner's bits.
  if (!passedOn && (mode & CurrentUmask()) == 0) return made;
  const std::error_code error = DropAcl(made, mode);
  if (!error) return made;
  close(made);
  std::remove(path.c_str());  // What cannot be made so is not left.
  errno = error.value();
  return -1;
}

int MakeFolder(const std::string& path, mode_t mode) {
  return MakeEntry(path, mode, [&path](mode_t made) {
    return mkdir(path.c_str(), made) == 0 ? OpenMade(path, O_DIRECTORY) : -1;
  });
}

int MakeNode(const std::string& path, mode_t mode, dev_t device) {
  return MakeEntry(path, mode & ~S_IFMT, [&](mode_t made) {
    return mknod(path.c_str(), made | (mode & S_IFMT), device) == 0 ? OpenMade(path, 0) : -1;
  });
}

}  // namespace Common
