// The accounts and files that the tests of the state folder give away, and what they read of a
// refusal.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/error/error.h"
#include "common/text/utf8.h"
#include "tests/support/temp_dir.h"

namespace Host {

// As a host would have left it: its owner's alone.
inline void WriteOwnFile(const std::filesystem::path& path, std::string_view content) {
  Testing::WriteFile(path, content);
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The text of what `use` throws; empty when it accepts.
inline std::string RefusalOf(const std::function<void()>& use) {
  try {
    use();
    return "";
  } catch (const Common::Error& error) {
    return Common::ConvertToUtf8(error.GetText());
  }
}

struct Account {
  uid_t user;
  gid_t group;  // Its own group.
};

// Another user of the machine, for what only root can give away.
inline std::optional<Account> OtherUser() {
  const passwd* const nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
  if (nobody == nullptr) return std::nullopt;
  return Account{nobody->pw_uid, nobody->pw_gid};
}

// A user whom an ACL may name, which any user may do: neither root nor the running user, and nobody
// where it can.
struct Neighbour {
  uid_t user;
  std::string name;
};
inline std::optional<Neighbour> FindNeighbour() {
  std::optional<Neighbour> found;
  setpwent();
  while (const passwd* const user = getpwent()) {
    if (user->pw_uid == 0 || user->pw_uid == geteuid()) continue;
    if (!found || std::string_view(user->pw_name) == "nobody")
      found = {user->pw_uid, user->pw_name};
  }
  endpwent();
  return found;
}

// A group that lists the other user among its members, and has no user of its own: made on the
// first run, and found on the next.
inline std::optional<gid_t> GroupListing(const char* member) {
  constexpr char kName[] = "zqm-test-members";
  if (getgrnam(kName) == nullptr) {
    const std::string command = std::string("groupadd --users ") + member + ' ' + kName;
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return std::nullopt;
  }
  const group* const found = getgrnam(kName);
  if (found == nullptr) return std::nullopt;
  for (char** name = found->gr_mem; *name != nullptr; ++name) {
    if (std::string_view(*name) == member) return found->gr_gid;
  }
  return std::nullopt;
}

inline constexpr char kNeedsOtherUser[] = "needs root and the user nobody, to give files away";

// A group that nobody belongs to, as a user's private group, for the running user, is to others.
inline gid_t UnusedGroup() {
  for (gid_t group = 60000;; ++group) {
    bool used = getgrgid(group) != nullptr;
    setpwent();
    while (const passwd* const user = getpwent()) used = used || user->pw_gid == group;
    endpwent();
    if (!used) return group;
  }
}

}  // namespace Host
