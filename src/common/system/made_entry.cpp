#include "common/system/made_entry.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <string>

namespace Common {
namespace {

// Where a file system keeps no ACL, or the entry has none.
bool HasNoAcl(int error) { return error == ENODATA || error == ENOTSUP; }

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

bool WouldTakeAnAcl(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string_view::npos ? "."
                             : slash == 0                    ? "/"
                                                             : std::string(path.substr(0, slash));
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

}  // namespace Common
