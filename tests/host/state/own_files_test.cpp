#include "host/state/own_files.h"

#include <endian.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "common/error/error.h"
#include "common/system/file_descriptor.h"
#include "common/text/utf8.h"
#include "host/state/secrets.h"
#include "host/state/state_folder.h"
#include "tests/host/state/accounts.h"
#include "tests/host/state/secrets_fixture.h"
#include "tests/support/acl.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace Host {
namespace {

namespace fs = std::filesystem;

using Testing::AclEntry;
using Testing::AclsOf;
using Testing::kAccessAcl;
using Testing::kAll;
using Testing::kDefaultAcl;
using Testing::kExecute;
using Testing::kRead;
using Testing::kReadExecute;
using Testing::WriteAcl;

// Gives the folder the named entries, under the mask, as setfacl would.
bool SetAcl(const fs::path& folder, std::vector<AclEntry> named, std::uint16_t mask,
            std::uint16_t owningGroup = kReadExecute) {
  named.push_back({AclEntry::kOwner, kAll});
  named.push_back({AclEntry::kOwningGroup, owningGroup});
  named.push_back({AclEntry::kMask, mask});
  named.push_back({AclEntry::kOthers, 0});
  return WriteAcl(folder, kAccessAcl, std::move(named));
}

void ClearAcl(const fs::path& folder) {
  removexattr(folder.c_str(), kAccessAcl);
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

// The two commands that open a state folder, each as it opens it: a host's start and the token
// command's key.
std::vector<std::pair<const char*, std::function<void()>>> CommandsOpening(const fs::path& state) {
  return {{"a host",
           [state] {
             StateFolder{state, StateFolder::Use::kStart};
           }},
          {"a token", [state] { LoadOrCreateKey(state, "token.key"); }}};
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
  const TestAccounts::Group listing = ListingAnotherUser();
  const TestAccounts accounts({}, {listing});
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
      {{{AclEntry::kGroup, kAll, listing.id}},
       kAll,
       "(the group zqm-test-members, which holds other users, may write it through its ACL)"},
  };
  std::vector<Case> rows = cases;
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
      const std::string refusal = RefusalOf([&] { LoadOrCreateKey(state, "token.key", accounts); });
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
  if (!owner) GTEST_SKIP() << "the rows of the folder's own group need root, to give it away";
}

// Root makes the case, and the check runs as the other user, to whom an entry that names them is
// their own.
// What cannot be read of the accounts may hold anybody: a group whose members cannot be read is
// another user's, in the system's accounts and in the rule that judges by them.
TEST(StateFolder, AGroupWhoseMembersCannotBeReadMayHoldAnybody) {
  // The system's groups, with no user but the running one to have one of them for their own.
  class SystemGroups final : public Accounts {
   public:
    std::vector<User> Users() const override {
      return {{geteuid(), getegid(), SystemAccounts().UserName(geteuid()).value_or("me")}};
    }
    std::optional<std::vector<std::string>> MembersOf(gid_t id) const override {
      return SystemAccounts().MembersOf(id);
    }
    std::optional<std::string> UserName(uid_t id) const override {
      return SystemAccounts().UserName(id);
    }
    std::optional<std::string> GroupName(gid_t id) const override {
      return SystemAccounts().GroupName(id);
    }
  };
  const SystemGroups accounts;
  const Testing::TempDir folder;
  const fs::path state = folder / "state";
  fs::create_directory(state);
  fs::permissions(state, fs::perms::owner_all | fs::perms::group_all);
  struct stat status {};
  ASSERT_EQ(stat(state.c_str(), &status), 0);
  const gid_t group = status.st_gid;
  if (const std::string refusal = RefusalOf([&] { CheckOwnFolder(state, accounts); });
      !refusal.empty()) {
    GTEST_SKIP() << "the group of the running user lists other users: " << refusal;
  }
  const UnreadableGroup unreadable(group);
  EXPECT_EQ(SystemAccounts().MembersOf(group), std::nullopt);
  EXPECT_THAT(RefusalOf([&] { CheckOwnFolder(state, accounts); }),
              testing::HasSubstr("(its group, which holds other users, may write it)"));
}

// Only where the system denied the running user access does the line blame the folder above and
// its owner: a read-only file system or a loop of links is no folder of another user's. Both paths
// are named as bash reads them back.
TEST(StateFolder, OnlyADeniedAccessNamesTheFolderAboveWithItsOwner) {
  // (the path, as the line names it, the folder above as the line names it)
  const std::tuple<fs::path, std::string_view, std::string_view> rows[] = {
      {"/nowhere/state", "/nowhere/state", "/nowhere"},
      {"/no where/it's", R"('/no where/it'\''s')", "'/no where'"},
  };
  for (const auto& [path, shown, shownAbove] : rows) {
    for (const int error : {EACCES, EROFS, ELOOP, ENOENT, EIO}) {
      SCOPED_TRACE(testing::Message() << path << ' ' << error);
      for (const auto& line : {std::function<Common::Error()>([&] { return CannotRead(path); }),
                               std::function<Common::Error()>([&] { return CannotMake(path); })}) {
        errno = error;
        const std::string text = Common::ConvertToUtf8(line().GetText());
        const std::string reason = Common::ConvertToUtf8(Common::MakePosixError(error).GetText());
        if (error == EACCES) {
          EXPECT_THAT(text, testing::HasSubstr(std::string(shown) + ": " + reason + "; " +
                                               std::string(shownAbove) + ", which "));
          EXPECT_THAT(text, testing::EndsWith("; give a folder of your own with --state DIR"));
        } else {
          EXPECT_THAT(text, testing::EndsWith(std::string(shown) + ": " + reason));
        }
      }
    }
  }
}

TEST(StateFolder, AnAclEntryThatLetsTheRunningUserWriteAFolderAboveIsTheirs) {
  const std::optional<Account> other = OtherUser();
  if (!other) GTEST_SKIP() << kNeedsOtherUser;
  const Testing::TempDir folder;
  const fs::path parent = folder / "parent";
  const fs::path state = parent / "state";
  ASSERT_TRUE(MakeTheirFolder(folder.Path(), state, *other));
  const auto judgedByTheOther = [&] { return RefusalAs(*other, [&] { CheckOwnFolder(state); }); };
  EXPECT_EQ(judgedByTheOther(), "");
  if (!SetAcl(parent, {{AclEntry::kUser, kAll, other->user}}, kAll)) {
    GTEST_SKIP() << "the file system of the temporary folder keeps no ACL";
  }
  EXPECT_EQ(judgedByTheOther(), "");
  // They may still pass, as others may not.
  ASSERT_TRUE(SetAcl(
      parent,
      {{AclEntry::kUser, kReadExecute, other->user}, {AclEntry::kUser, kAll, other->user + 1}},
      kAll));
  EXPECT_THAT(judgedByTheOther(), testing::HasSubstr(" may write it through its ACL)"));
}

// Root makes the links, and the path is judged as the other user, who meets root's links as any
// user meets those of the system, such as a /var/run that leads to /run.
TEST(StateFolder, APathThroughALinkOfRootOrOfTheUserIsFollowed) {
  const std::optional<Account> other = OtherUser();
  if (!other) GTEST_SKIP() << kNeedsOtherUser;
  const Testing::TempDir folder;
  ASSERT_TRUE(MakeTheirFolder(folder.Path(), folder / "real/state", *other));
  const uid_t third = other->user + 1;
  const std::pair<const char*, uid_t> links[] = {
      {"roots", 0}, {"theirs", other->user}, {"a-third-users", third}};
  for (const auto& [name, owner] : links) {
    fs::create_directory_symlink("real", folder / name);
    ASSERT_EQ(lchown((folder / name).c_str(), owner, 0), 0);
  }
  struct Case {
    const char* given;
    std::string refusal;  // Empty where it is accepted.
  };
  const Case cases[] = {
      {"roots/state", ""},
      {"theirs/state", ""},
      {"a-third-users/state",
       " leads through " + (folder / "a-third-users").string() + ", a symbolic link of the user "},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.given);
    const std::string refusal = RefusalAs(*other, [&] { CheckOwnFolder(folder / row.given); });
    if (row.refusal.empty()) {
      EXPECT_EQ(refusal, "");
    } else {
      EXPECT_THAT(refusal, testing::HasSubstr(row.refusal));
    }
  }
}

// A new file or folder takes its folder's default ACL, less what the mode that it is made with
// withholds, in place of what the umask would leave it; the plug-in makes its own with the modes
// that a service gives them.
TEST(StateFolder, AFolderWhoseDefaultAclLetsAnotherUserUseWhatIsMadeInItIsRefused) {
  const Testing::TempDir folder;
  const fs::path state = folder / "state";
  StateFolder(state).Keep();
  if (!WriteAcl(state, kDefaultAcl,
                {{AclEntry::kOwner, kAll}, {AclEntry::kOwningGroup, 0}, {AclEntry::kOthers, 0}})) {
    GTEST_SKIP() << "the file system of the temporary folder keeps no ACL";
  }
  removexattr(state.c_str(), kDefaultAcl);
  const TestAccounts::Group listing = ListingAnotherUser();
  const gid_t own = UnusedGroup();  // A group of nobody but the running user.
  const uid_t other = geteuid() + 1;
  // The running user's group holds another user, so that what is made for it is shared.
  const TestAccounts accounts({{other, listing.id, "zqm-test-user"}},
                              {listing, {getegid(), "zqm-test-shared", {"zqm-test-user"}}});
  const bool root = geteuid() == 0;

  constexpr char kShared[] = "the group zqm-test-shared, which holds other users,";
  struct Case {
    std::vector<AclEntry> named;
    std::uint16_t mask;
    std::uint16_t owningGroup;
    std::uint16_t others;
    const char* grantee;  // Empty where it is accepted.
    // Where set, the folder's group, which only root may give it, and whether what is made in the
    // folder takes it.
    std::optional<gid_t> group = std::nullopt;
    bool setGroupId = false;
  };
  const Case cases[] = {
      {{{AclEntry::kUser, kAll, other}}, kAll, 0, 0, "the user zqm-test-user"},
      {{{AclEntry::kUser, kAll, other}}, 0, 0, 0, ""},  // The mask takes all away.
      {{{AclEntry::kUser, kExecute, other}}, kAll, 0, 0, "the user zqm-test-user"},
      {{{AclEntry::kUser, kAll, 0}}, kAll, 0, 0, ""},
      {{{AclEntry::kUser, kAll, geteuid()}}, kAll, 0, 0, ""},
      {{{AclEntry::kGroup, kAll, own}}, kAll, 0, 0, ""},
      {{{AclEntry::kGroup, kRead, listing.id}},
       kAll,
       0,
       0,
       "the group zqm-test-members, which holds other users,"},
      {{}, kAll, kReadExecute, 0, kShared},  // What is made belongs to the running user's group.
      {{}, 0, kReadExecute, 0, ""},
      {{}, kAll, 0, kRead, "others"},
      {{}, 0, 0, kRead, "others"},  // The mask bounds no entry of others.
      {{}, kAll, 0, 0, ""},
      {{}, kAll, kReadExecute, 0, "", own, /*setGroupId=*/true},
      {{}, kAll, kReadExecute, 0, kShared, own},
  };
  using Use = std::function<void()>;
  const Use host = [&] { StateFolder{state, StateFolder::Use::kReady, accounts}; };
  const Use token = [&] { LoadOrCreateKey(state, "token.key", accounts); };
  const std::pair<fs::path, std::vector<Use>> places[] = {
      {state, {host, token}},
      {state / "root", {host}},
  };
  for (const auto& [place, uses] : places) {
    for (const Case& row : cases) {
      if (row.group && !root) continue;
      SCOPED_TRACE(place.string() + ", expected: " + row.grantee);
      ASSERT_EQ(chown(place.c_str(), geteuid(), row.group.value_or(getegid())), 0);
      if (row.setGroupId) {
        fs::permissions(place, fs::perms::set_gid, fs::perm_options::add);
      }
      std::vector<AclEntry> acl = row.named;
      acl.push_back({AclEntry::kOwner, kAll});
      acl.push_back({AclEntry::kOwningGroup, row.owningGroup});
      acl.push_back({AclEntry::kMask, row.mask});
      acl.push_back({AclEntry::kOthers, row.others});
      ASSERT_TRUE(WriteAcl(place, kDefaultAcl, acl));
      for (const Use& use : uses) {
        const std::string refusal = RefusalOf(use);
        if (*row.grantee == '\0') {
          EXPECT_EQ(refusal, "");
        } else {
          EXPECT_THAT(refusal,
                      testing::HasSubstr(
                          std::string(place == state ? "the state folder " : "the system root ") +
                          place.string() + " may be read by another user (its default ACL lets " +
                          row.grantee +
                          " use what is made in it); setfacl comes with the package acl; run: "
                          "setfacl -R -k " +
                          place.string()));
        }
      }
      ASSERT_EQ(removexattr(place.c_str(), kDefaultAcl), 0);
      ASSERT_EQ(chown(place.c_str(), geteuid(), getegid()), 0);
      fs::permissions(place, fs::perms::owner_all);
    }
  }
  // Where root runs the test, root is the running user; to another user, root's entry and their
  // own grant nothing either.
  const std::optional<Account> theirs = OtherUser();
  if (!theirs)
    GTEST_SKIP() << "the rows of a folder's own group and those judged by another user need root";
  ASSERT_TRUE(MakeTheirFolder(folder.Path(), state, *theirs));
  const std::pair<uid_t, const char*> named[] = {
      {0, ""}, {theirs->user, ""}, {theirs->user + 1, "its default ACL lets the user "}};
  for (const auto& [user, refusal] : named) {
    SCOPED_TRACE(user);
    ASSERT_TRUE(WriteAcl(state, kDefaultAcl,
                         {{AclEntry::kOwner, kAll},
                          {AclEntry::kUser, kAll, user},
                          {AclEntry::kOwningGroup, 0},
                          {AclEntry::kMask, kAll},
                          {AclEntry::kOthers, 0}}));
    const std::string judged = RefusalAs(*theirs, [&] { CheckOwnFolder(state); });
    if (*refusal == '\0') {
      EXPECT_EQ(judged, "");
    } else {
      EXPECT_THAT(judged, testing::HasSubstr(refusal));
    }
  }
}

// What may refuse the path is judged again once its folders are made, for what changed meanwhile:
// here a folder that the host made, opened to others as the next was made in it.
TEST(StateFolder, WhatChangedAsItsFoldersWereMadeIsRefused) {
  const Testing::TempDir folder;
  const fs::path above = folder / "above";
  const fs::path state = above / "state";
  const ScopedFaults opener([&](FileCall call, const fs::path& path) {
    if (call == FileCall::kMake && path == state) fs::permissions(above, fs::perms::all);
    return 0;
  });
  EXPECT_THAT(RefusalOf([&] { MakeStateFolder(state); }),
              testing::HasSubstr("lies in " + above.string() +
                                 ", which another user may change (others may write it)"));
}

// A folder passes its default ACL on to each file and folder made in it, and so on down; those of
// the host take none and pass on none, so that the umask bounds all that the plug-in makes in them.
TEST(StateFolder, TheFilesAndFoldersThatItMakesTakeNoAclFromTheFolderAbove) {
  const Testing::TempDir folder;
  const fs::path above = folder / "above";
  fs::create_directory(above);
  fs::permissions(above, fs::perms::owner_all);
  // The owner's entry leaves out write, which only the mode set once the ACL is gone gives back.
  const std::vector<AclEntry> shared = {{AclEntry::kOwner, kReadExecute},
                                        {AclEntry::kUser, kAll, geteuid() + 1},
                                        {AclEntry::kOwningGroup, kReadExecute},
                                        {AclEntry::kMask, kAll},
                                        {AclEntry::kOthers, kReadExecute}};
  if (!WriteAcl(above, kDefaultAcl, shared)) {
    GTEST_SKIP() << "the file system of the temporary folder keeps no ACL";
  }
  const fs::path state = above / "host/state";
  const fs::path token = above / "token/state";
  StateFolder(state).Keep();
  LoadOrCreateKey(token, "token.key");
  for (const fs::path& made : {above / "host", state, state / "root", above / "token", token}) {
    EXPECT_EQ(AclsOf(made), std::vector<std::string>{}) << made;
    EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
  }
  const fs::path file = above / "file";
  EXPECT_TRUE(OpenOwnFile(file, O_RDWR, "the file", /*create=*/true).descriptor);
  EXPECT_EQ(AclsOf(file), std::vector<std::string>{});
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // As the plug-in makes its system paths, under the umask that the host keeps.
  const mode_t umask = ::umask(S_IRWXG | S_IRWXO);
  const fs::path etc = state / "root/etc";
  const bool made =
      mkdir(etc.c_str(), 0755) == 0 &&
      Common::FileDescriptor(open((etc / "config").c_str(), O_CREAT | O_WRONLY, 0644));
  ::umask(umask);
  ASSERT_TRUE(made);
  EXPECT_EQ(fs::status(etc).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(etc / "config").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(AclsOf(etc / "config"), std::vector<std::string>{});
}

TEST(StateFolder, APathThroughAnotherUsersLinkIsRefusedAndTheOthersNameBothEnds) {
  const Testing::TempDir folder;
  const fs::path real = folder / "real";
  fs::create_directories(real / "open");
  fs::permissions(real, fs::perms::owner_all);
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
        for (const auto& [name, use] : CommandsOpening(state)) {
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

// Where the way to the folder cannot be followed, as below a folder that keeps the running user
// out, the path as given is judged: one that is not UTF-8 is refused for that, which no folder of
// one's own would mend, before the folder that stopped the way.
TEST(StateFolder, APathThatIsNotUtf8BelowAFolderThatKeepsTheUserOutIsRefusedForItsBytes) {
  const std::optional<Account> other = OtherUser();
  if (!other) GTEST_SKIP() << kNeedsOtherUser;
  const Testing::TempDir folder;
  fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::others_exec);
  const fs::path strange = folder / "shut\xff/state";
  const fs::path named = folder / "shut/state";
  const std::pair<fs::path, testing::Matcher<std::string>> cases[] = {
      {strange, "the state folder " + ShellPath(strange) +
                    " has a path that is not UTF-8, in which the plug-in cannot name the files "
                    "that it keeps there; give a folder whose path is UTF-8 with --state DIR"},
      {named, testing::EndsWith(ShellPath(named.parent_path()) +
                                ", which the user root owns, keeps the running user out; give a "
                                "folder of your own with --state DIR")},
  };
  for (const auto& [state, refusal] : cases) {
    fs::create_directory(state.parent_path());
    fs::permissions(state.parent_path(), fs::perms::owner_all);
    for (const auto& [name, use] : CommandsOpening(state)) {
      EXPECT_THAT(RefusalAs(*other, use), refusal) << ShellPath(state) << " for " << name;
    }
  }
}

// A word is quoted only as far as bash needs to read it back as its bytes and a terminal to show it
// as it is: one that is not UTF-8, or holds a control or format character, goes as $'...' in
// printable ASCII, which the UTF-16 of an error's text keeps.
TEST(RunCommand, QuotesEachWordInTheLeastFormThatBashReadsBackAndATerminalShows) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/tmp/state-1_x@%+=:,.", "/tmp/state-1_x@%+=:,."},
      {"", "''"},
      {"/tmp/a b", "'/tmp/a b'"},
      {"it's", R"('it'\''s')"},
      {"$(exit 7);(d)*\\", R"('$(exit 7);(d)*\')"},
      {"/tmp/\u00e9t\u00e9", "'/tmp/\u00e9t\u00e9'"},
      {"/tmp/\xff", R"($'/tmp/\xff')"},
      {"a\x1b[31m", R"($'a\x1b[31m')"},
      {"a\nb", R"($'a\x0ab')"},
      {"a\x7f", R"($'a\x7f')"},
      {"\u0085", R"($'\xc2\x85')"},        // A control of Latin-1.
      {"\u202ex", R"($'\xe2\x80\xaex')"},  // An override of the order that a terminal shows.
      {"\u00e9's\\\xff", R"($'\xc3\xa9\'s\\\xff')"},
  };
  for (const auto& [word, quoted] : cases) {
    EXPECT_EQ(RunCommand({"mv", word}), "run: mv " + std::string(quoted)) << word;
  }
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

// Another process may make the file between the look for it and its make: what it made is opened
// as it stands, neither refused nor replaced.
TEST(OwnFile, AFileMadeBetweenTheLookAndTheMakeIsOpenedAsItStands) {
  for (const int flags : {O_RDONLY, O_RDWR}) {
    SCOPED_TRACE(flags);
    const Testing::TempDir folder;
    const fs::path file = folder / "token.key";
    std::optional<FileId> theirs;
    const ScopedFaults another([&](FileCall call, const fs::path& path) {
      if (call != FileCall::kMake || path != file || theirs) return 0;
      const Common::FileDescriptor made(
          open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
      struct stat status {};
      if (made && write(made.Get(), "theirs", 6) == 6 && fstat(made.Get(), &status) == 0) {
        theirs = FileId::Of(status);
      }
      return 0;
    });
    const OwnFile opened = OpenOwnFile(file, flags, "the key file", /*create=*/true);
    ASSERT_TRUE(theirs);
    ASSERT_TRUE(opened.descriptor);
    EXPECT_EQ(opened.id, *theirs);
    char content[8] = {};
    EXPECT_EQ(pread(opened.descriptor.Get(), content, sizeof content, 0), 6);
    EXPECT_STREQ(content, "theirs");
    EXPECT_EQ(FindFile(file, *theirs), Presence::kInPlace);
  }
}

}  // namespace
}  // namespace Host
