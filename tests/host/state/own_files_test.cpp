#include "host/state/own_files.h"

#include <endian.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "common/system/file_descriptor.h"
#include "host/state/secrets.h"
#include "host/state/state_folder.h"
#include "tests/host/state/accounts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace Host {
namespace {

namespace fs = std::filesystem;

// An entry of an extended ACL; the tags are those that the kernel keeps.
struct AclEntry {
  enum Tag : std::uint16_t {
    kOwner = 0x01,
    kUser = 0x02,
    kOwningGroup = 0x04,
    kGroup = 0x08,
    kMask = 0x10,
    kOthers = 0x20,
  };
  Tag tag;
  std::uint16_t permissions;
  std::uint32_t id = ~0U;  // For a named user or group only.
};

constexpr std::uint16_t kReadExecute = 05;
constexpr std::uint16_t kAll = 07;

// Gives the folder the named entries, under the mask, as setfacl would.
bool SetAcl(const fs::path& folder, std::vector<AclEntry> named, std::uint16_t mask,
            std::uint16_t owningGroup = kReadExecute) {
  named.push_back({AclEntry::kOwner, kAll});
  named.push_back({AclEntry::kOwningGroup, owningGroup});
  named.push_back({AclEntry::kMask, mask});
  named.push_back({AclEntry::kOthers, 0});
  std::ranges::sort(named, [](const AclEntry& a, const AclEntry& b) {
    return std::pair(a.tag, a.id) < std::pair(b.tag, b.id);
  });
  std::string bytes(4, '\0');
  const std::uint32_t version = htole32(2);
  std::memcpy(bytes.data(), &version, sizeof version);
  for (const AclEntry& entry : named) {
    const std::uint16_t fields[] = {htole16(entry.tag), htole16(entry.permissions)};
    const std::uint32_t id = htole32(entry.id);
    bytes.append(reinterpret_cast<const char*>(fields), sizeof fields);
    bytes.append(reinterpret_cast<const char*>(&id), sizeof id);
  }
  return setxattr(folder.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) == 0;
}

void ClearAcl(const fs::path& folder) {
  removexattr(folder.c_str(), "system.posix_acl_access");
  fs::permissions(folder, fs::perms::owner_all);
}

// Every entry below the folder, with its bytes or where it leads.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    found[entry.path().string()] = entry.is_symlink()
                                       ? "link to " + fs::read_symlink(entry.path()).string()
                                   : entry.is_regular_file() ? Testing::ReadFile(entry.path())
                                                             : "folder";
  }
  return found;
}

TEST(StateFolder, AnAclEntryThatLetsAnotherUserWriteAFolderIsRefused) {
  const std::optional<Neighbour> neighbour = FindNeighbour();
  if (!neighbour)
    GTEST_SKIP() << "needs a user besides root and the running one, to name in an ACL";
  const uid_t other = neighbour->user;
  const Testing::TempDir folder;
  const fs::path above = folder / "above";
  const fs::path parent = above / "parent";
  const fs::path state = parent / "state";
  LoadOrCreateKey(state, "token.key");
  if (!SetAcl(state, {{AclEntry::kUser, kAll, other}}, kAll)) {
    GTEST_SKIP() << "the file system of the temporary folder keeps no ACL";
  }
  ClearAcl(state);
  const std::optional<gid_t> listing = geteuid() == 0 ? GroupListing("nobody") : std::nullopt;
  const std::optional<Account> owner = OtherUser();  // Whose own group holds that user.

  const std::string byUser = "(the user " + neighbour->name + " may write it through its ACL)";
  const char* const kByUser = byUser.c_str();
  struct Case {
    std::vector<AclEntry> named;
    std::uint16_t mask;
    const char* refusal;  // Empty where it is accepted.
    bool sticky = false;
    // Where set, the folder's group is one that holds another user, with these permissions.
    std::optional<std::uint16_t> othersGroup = std::nullopt;
  };
  const std::vector<Case> cases = {
      {{{AclEntry::kUser, kAll, other}}, kAll, kByUser},
      {{{AclEntry::kUser, kAll, other}}, kReadExecute, ""},  // The mask takes write away.
      {{{AclEntry::kUser, kReadExecute, other}}, kAll, ""},
      {{{AclEntry::kUser, kAll, 0}}, kAll, ""},
      {{{AclEntry::kUser, kAll, geteuid()}}, kAll, ""},
      {{{AclEntry::kUser, kReadExecute, geteuid()}, {AclEntry::kUser, kAll, other}}, kAll, kByUser},
      {{{AclEntry::kGroup, kAll, UnusedGroup()}}, kAll, ""},
      {{{AclEntry::kUser, kAll, other}}, kAll, kByUser, /*sticky=*/true},
  };
  std::vector<Case> rows = cases;
  if (listing) {
    rows.push_back({{{AclEntry::kGroup, kAll, *listing}},
                    kAll,
                    "(the group zqm-test-members, which holds other users, may write it through "
                    "its ACL)"});
  }
  constexpr char kByGroup[] = "(its group, which holds other users, may write it)";
  if (owner) {
    // The owning group's entry says what the group may, not the group bits, which show the mask.
    rows.push_back({{}, kAll, kByGroup, false, kAll});
    rows.push_back({{{AclEntry::kUser, kAll, 0}}, kAll, "", false, kReadExecute});
    rows.push_back({{{AclEntry::kUser, kReadExecute, 0}}, kReadExecute, "", false, kAll});
  }
  for (const fs::path& changed : {state, parent, above}) {
    for (const Case& row : rows) {
      SCOPED_TRACE(changed.string() + ", expected: " + row.refusal);
      if (row.othersGroup) {
        ASSERT_EQ(chown(changed.c_str(), geteuid(), owner->group), 0);
      }
      ASSERT_TRUE(SetAcl(changed, row.named, row.mask, row.othersGroup.value_or(kReadExecute)));
      if (row.sticky) {
        fs::permissions(changed, fs::perms::sticky_bit | fs::perms::others_exec,
                        fs::perm_options::add);
      }
      // The sticky bit guards what lies in a folder above, not the folder itself.
      const bool refused = *row.refusal != '\0' && (!row.sticky || changed == state);
      const std::string refusal = RefusalOf([&] { LoadOrCreateKey(state, "token.key"); });
      if (refused) {
        EXPECT_THAT(refusal, testing::HasSubstr(row.refusal));
        EXPECT_THAT(refusal,
                    testing::HasSubstr(changed == state ? "run: chmod 700 "
                                                        : "which another user may change"));
      } else {
        EXPECT_EQ(refusal, "");
      }
      ClearAcl(changed);
      if (row.othersGroup) {
        ASSERT_EQ(chown(changed.c_str(), geteuid(), getegid()), 0);
      }
    }
  }
  if (!listing) GTEST_SKIP() << "the group entry needs root, to make a group that holds nobody";
}

// Root makes the case, and the check runs as the other user, to whom an entry that names them is
// their own.
TEST(StateFolder, AnAclEntryThatLetsTheRunningUserWriteAFolderAboveIsTheirs) {
  const std::optional<Account> other = OtherUser();
  if (!other) GTEST_SKIP() << kNeedsOtherUser;
  const Testing::TempDir folder;
  fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::others_exec);
  const fs::path parent = folder / "parent";
  const fs::path state = parent / "state";
  fs::create_directories(state);
  fs::permissions(parent, fs::perms::owner_all | fs::perms::others_exec);
  ASSERT_EQ(chown(state.c_str(), other->user, other->group), 0);
  const auto judgedByTheOther = [&] {
    const pid_t child = fork();
    if (child == 0) {
      const bool accepted = setgroups(0, nullptr) == 0 && setgid(other->group) == 0 &&
                            setuid(other->user) == 0 &&
                            RefusalOf([&] { CheckOwnFolder(state); }).empty();
      _exit(accepted ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "accepted" : "refused";
  };
  EXPECT_STREQ(judgedByTheOther(), "accepted");
  if (!SetAcl(parent, {{AclEntry::kUser, kAll, other->user}}, kAll)) {
    GTEST_SKIP() << "the file system of the temporary folder keeps no ACL";
  }
  EXPECT_STREQ(judgedByTheOther(), "accepted");
  ASSERT_TRUE(SetAcl(parent, {{AclEntry::kUser, kAll, other->user + 1}}, kAll));
  EXPECT_STREQ(judgedByTheOther(), "refused");
}

TEST(StateFolder, APathThroughAnotherUsersLinkIsRefusedAndTheOthersNameBothEnds) {
  const Testing::TempDir folder;
  const fs::path real = folder / "real";
  fs::create_directories(real / "open");
  fs::permissions(real / "open", fs::perms::all);
  WriteOwnFile(real / "file", "");
  const std::optional<Account> other = OtherUser();
  const auto link = [&](const char* name, const fs::path& target, std::optional<uid_t> owner) {
    fs::create_directory_symlink(target, folder / name);
    if (owner) {
      EXPECT_EQ(lchown((folder / name).c_str(), *owner, getegid()), 0);
    }
  };
  link("mine", "real", std::nullopt);
  link("mine-absolute", real, std::nullopt);
  link("chain", "mine", std::nullopt);
  if (other) {
    link("theirs", "real", other->user);
    link("through-theirs", "theirs", std::nullopt);
    link("theirs-state", real / "state", other->user);
  }
  struct Case {
    fs::path given;
    std::string refusal;  // Empty where it is accepted.
  };
  const auto foreign = [&](const char* name) {
    return " leads through " + (folder / name).string() +
           ", a symbolic link of the user nobody, who may point it elsewhere; give the folder's "
           "own path";
  };
  std::vector<Case> cases = {
      {folder / "mine/state", ""},
      {folder / "mine-absolute/deeper/state", ""},
      {folder / "chain/state", ""},
      {folder / "real/../mine/x/../state", ""},
      {folder / "mine/open/state", "the state folder " + (real / "open/state").string() +
                                       ", to which " + (folder / "mine/open/state").string() +
                                       " leads, lies in " + (real / "open").string() +
                                       ", which another user may change"},
      {folder / "mine/open", "the state folder " + (real / "open").string() + ", to which " +
                                 (folder / "mine/open").string() +
                                 " leads, may be changed by another user"},
      {folder / "mine/file",
       "the state folder " + (real / "file").string() + ", to which " +
           (folder / "mine/file").string() +
           " leads, is not a folder; give a folder of your own with --state DIR"},
  };
  if (other) {
    for (const char* refused :
         {"theirs/state", "through-theirs/new/state", "theirs-state", "new/../theirs/state"}) {
      const fs::path given = folder / refused;
      const char* const through =
          std::string_view(refused).starts_with("theirs-state") ? "theirs-state" : "theirs";
      cases.push_back({given, "the path " + given.string() + foreign(through)});
    }
  }
  for (const Case& row : cases) {
    SCOPED_TRACE(row.given.string() + ", expected: " + row.refusal);
    const auto before = Contents(folder.Path());
    const std::string refusal = RefusalOf([&] { StateFolder{row.given}; });
    if (row.refusal.empty()) {
      EXPECT_EQ(refusal, "");
      fs::remove_all(real / "state");
      fs::remove_all(real / "deeper");
    } else {
      EXPECT_THAT(refusal, testing::HasSubstr(row.refusal));
      EXPECT_EQ(Contents(folder.Path()), before);  // Nothing is made before the refusal.
    }
  }
  if (!other) GTEST_SKIP() << kNeedsOtherUser;
}

// A refusal comes before anything of the path is made, whatever refuses it.
TEST(StateFolder, ARefusedFolderIsNotMade) {
  const Testing::TempDir folder;
  const fs::path place = folder / "place";
  const std::optional<Account> other = OtherUser();
  const std::optional<Neighbour> neighbour = FindNeighbour();
  using Spoil = std::function<bool()>;  // False where the machine cannot make the case.
  const std::pair<const char*, Spoil> spoils[] = {
      {"others may write it",
       [&] {
         fs::permissions(place, fs::perms::all);
         return true;
       }},
      {"through its ACL",
       [&] {
         return neighbour && SetAcl(place, {{AclEntry::kUser, kAll, neighbour->user}}, kAll);
       }},
      {"another user owns it",
       [&] { return other && chown(place.c_str(), other->user, other->group) == 0; }},
  };
  for (const auto& [refusal, spoil] : spoils) {
    fs::create_directory(place);
    if (spoil()) {
      for (const fs::path& state : {place / "state", place / "new/state"}) {
        SCOPED_TRACE(state.string() + ": " + refusal);
        const std::pair<const char*, std::function<void()>> uses[] = {
            {"a host",
             [&] {
               StateFolder{state, StateFolder::Use::kStart};
             }},
            {"a token", [&] { LoadOrCreateKey(state, "token.key"); }},
        };
        for (const auto& [name, use] : uses) {
          EXPECT_THAT(RefusalOf(use), testing::HasSubstr(refusal)) << name;
          EXPECT_TRUE(fs::is_empty(place)) << name;
        }
      }
    }
    removexattr(place.c_str(), "system.posix_acl_access");
    fs::remove_all(place);
  }
  if (!other) GTEST_SKIP() << kNeedsOtherUser;
}

// A file that another user puts in place of one of the state is refused at once; a named pipe would
// keep an open that waits for a writer waiting for ever.
TEST(StateFolder, ANamedPipeInPlaceOfAFileIsRefusedWithoutWaiting) {
  const Testing::TempDir folder;
  int round = 0;
  for (const char* name :
       {"state.db", "state.db-wal", "state.db-shm", "secrets.key", "token.key"}) {
    SCOPED_TRACE(name);
    const fs::path state = folder / std::to_string(++round);
    {
      StateFolder used(state);
      Secrets(used).Set("name", "secret");
      LoadOrCreateKey(state, "token.key");
    }
    fs::remove(state / name);
    ASSERT_EQ(mkfifo((state / name).c_str(), 0600), 0);
    const std::pair<const char*, std::function<void()>> uses[] = {
        {"a start",
         [&] {
           StateFolder start(state, StateFolder::Use::kStart);
           const Secrets secrets(start);
           LoadOrCreateKey(state, "token.key");
         }},
        {"a token's probe", [&] { IsServed(state); }},
    };
    for (const auto& [use, action] : uses) {
      auto refusal = std::async(std::launch::async, RefusalOf, action);
      const bool ended = refusal.wait_for(Testing::kEventDeadline) == std::future_status::ready;
      if (!ended) {
        // A writer lets the waiting open go.
        const Common::FileDescriptor writer(open((state / name).c_str(), O_WRONLY | O_NONBLOCK));
        ADD_FAILURE() << use << " waited for a writer of the pipe";
      }
      const std::string line = refusal.get();
      if (ended && std::string_view(use) == "a start") {
        EXPECT_THAT(line, testing::HasSubstr((state / name).string() + " is not a regular file"));
      }
      if (ended && std::string_view(use) != "a start" && std::string_view(name) == "state.db") {
        EXPECT_THAT(line, testing::HasSubstr("is not a regular file"));
      }
    }
  }
}

}  // namespace
}  // namespace Host
