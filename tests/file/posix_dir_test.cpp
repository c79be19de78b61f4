/*
 * Exercises posix_dir on a real temporary directory: path arithmetic, creating and renaming
 * entries, listing, times, file system queries and special directories. Most operations report
 * through an error kept in the directory object, which the tests read with GetError or clear with
 * TakeError. The last two tests make entries below folders with a default ACL or the set-group-ID
 * bit, and use hooks and injected faults to watch the steps in between. They change the process's
 * umask, so it has to be put back before other entries are made.
 */
#include <sys/sysmacros.h>

#include <map>

#include "common/system/process.h"
#include "file/control.h"
#include "file/file_system_name.h"
#include "file/posix/iterators.h"
#include "tests/file/faults.h"
#include "tests/file/fixture.h"
#include "tests/support/acl.h"
#include "tests/support/capture.h"
#include "tests/support/environment.h"

namespace File {
namespace {

using Common::String;
using Common::StringView;
using PosixDir = DirTest;

TEST_F(PosixDir, JoinsAndComparesPathsAsText) {
  posix_dir a("/a");
  // The directories need not exist, as the paths are worked out as text. "/ab/" begins with the
  // characters of "/a" and still is unrelated, because whole components are compared, and "../.."
  // stops at the root. The relation tells where the argument lies as seen from the object: "/" is
  // unrelated to "/a", but "/a" is below "/".
  const std::tuple<StringView, StringView, DirRelation> cases[] = {
      {u"", u"/a/", DirRelation::Same},
      {u"x/./y", u"/a/x/y/", DirRelation::Below},
      {u"../ab", u"/ab/", DirRelation::Unrelated},
      {u"/etc", u"/etc/", DirRelation::Unrelated},
      {u"../..", u"/", DirRelation::Unrelated},
  };
  for (const auto& [name, path, relation] : cases) {
    const auto other = a.OpenDir(name);
    EXPECT_EQ(other->GetFullPath(), path);
    EXPECT_EQ(a.CompareDirs(*other), relation);
  }
  EXPECT_EQ(posix_dir("/").CompareDirs(a), DirRelation::Below);

  // OpenParentDir shortens the name it is given to its last component. The first call opens
  // /a/x/y/ and leaves "z"; the second finds no folder in "z" and opens /a/ itself.
  StringView name = u"x/y/z";
  EXPECT_EQ(String(a.OpenParentDir(name)->GetFullPath()), u"/a/x/y/");
  EXPECT_EQ(String(a.OpenParentDir(name)->GetFullPath()), u"/a/");
  EXPECT_EQ(name, u"z");
}

TEST_F(PosixDir, NameWithoutAFileSystemFormNeverMeansTheDirectory) {
  // The first name is a lone surrogate, which has no UTF-8 form. The second holds a null, so as a
  // C string it would end after the dot and mean the directory itself; its length is passed
  // because the literal would otherwise stop there.
  for (const StringView bad : {StringView(u"\xD800"), StringView(u".\0x", 3)}) {
    dir.RemoveDir(bad);
    EXPECT_CODE(dir.TakeError(), kRemoveFailed);
    dir.Rename(bad, u"../moved");
    EXPECT_CODE(dir.TakeError(), kRenameFailed);
    dir.SetUnixPermissions(bad, 0);
    EXPECT_CODE(dir.TakeError(), kOpenFailed);
    EXPECT_FALSE(dir.OpenDir(bad));
  }
  // Had a bad name been taken for the directory, the mode 0 set above would show here.
  EXPECT_NE(Permissions("."), 0u);
}

TEST_F(PosixDir, ChangesEntriesAndReplacesItsErrorEachTime) {
  dir.Rename(u"a", u"b");
  EXPECT_CODE(dir.GetError(), kNotFound);
  EXPECT_EQ(dir.GetError().GetString("path2"), temp / "b");
  dir.CreateDir(u"d", nullptr);
  // Success also replaces the error, so the failed rename leaves no trace.
  EXPECT_SUCCESS(dir.GetError());
  EXPECT_EQ(Permissions("d"), 0755u);
  dir.CreateDir(u"d", nullptr);
  EXPECT_CODE(dir.GetError(), kAlreadyExists);

  // The type comes from EntryType; the S_IFREG bits in the mode are ignored, and what is made is a
  // FIFO with mode 0640.
  dir.CreateDeviceNode(u"pipe", EntryType::Fifo, S_IFREG | 0640, 0, 0);
  // The new name comes first and the existing entry second, the reverse of Rename. CreateSymLink
  // also takes the new name first, then the target's text, which is stored unchanged.
  dir.CreateHardLink(u"d/same", u"pipe");
  EXPECT_EQ(Stat("d/same").st_mode, S_IFIFO | 0640u);
  dir.CreateDeviceNode(u"x", EntryType::SymLink, 0600, 0, 0);
  EXPECT_CODE(dir.GetError(), kCreateFailed);

  dir.CreateSymLink(u"d/link", u"../pipe");
  EXPECT_EQ(fs::read_symlink(temp / "d/link"), "../pipe");
  // Refused rather than passed on to the link's target: the pipe still has 0640 at the end of the
  // test.
  dir.SetUnixPermissions(u"d/link", 0600);
  EXPECT_CODE(dir.GetError(), kNotSupported);
  // Null access rights raise one assertion report and then fail as an ordinary error, so the
  // report is captured here.
  const Testing::AssertionCapture assertions;
  dir.SetAccessRights(u"pipe", nullptr);
  EXPECT_CODE(dir.GetError(), kWriteFailed);
  EXPECT_EQ(assertions.Reports().size(), 1u);
  EXPECT_EQ(Permissions("pipe"), 0640u);
}

TEST_F(PosixDir, ListsEntriesAndOpensThemByIteratorOrIdentifier) {
  // The byte 0xFF is not valid UTF-8. Opening this file through its iterator or identifier works
  // only if the name's own bytes are kept, not a converted form.
  WriteFile(temp / "sub/\xFF", "abc");
  WriteFile(temp / ".hidden", "");
  fs::create_symlink("../x", temp / "link");
  std::map<String, std::tuple<EntryType, bool, String>> seen;
  auto entry = dir.GetIterator();
  // The iterator turns bad at the end of the listing as well as on failure, so IsEndOfListing has
  // to tell the two apart afterwards.
  for (; !entry->Bad(); entry->Next()) {
    seen[entry->GetName()] = {entry->GetType(), entry->IsHidden(),
                              String(Common::ViewOf(entry->GetSymLinkTarget()))};
  }
  EXPECT_EQ(seen, (decltype(seen){{u".hidden", {EntryType::Regular, true, u""}},
                                  {u"link", {EntryType::SymLink, false, u"../x"}},
                                  {u"sub", {EntryType::Directory, false, u""}}}));
  EXPECT_TRUE(IsEndOfListing(entry->GetError()));
  // An exhausted iterator names no entry; the failure is recorded in the directory, not in the
  // iterator.
  EXPECT_FALSE(dir.OpenRead(*entry, true));
  EXPECT_CODE(dir.GetError(), kOpenFailed);

  const auto sub = dir.OpenDir(u"sub");
  entry = sub->GetIterator();
  const auto id = entry->GetIdentifier();
  EXPECT_EQ(sub->OpenRead(*entry, true)->GetSize(), 3u);
  EXPECT_EQ(sub->OpenRead(*id, true)->GetSize(), 3u);
  // A listing can be started again at an identifier, and then stands on that same entry.
  EXPECT_EQ(sub->GetIterator(id.get())->GetInode(), Stat("sub/\xFF").st_ino);
  EXPECT_EQ(sub->CompareIdentifiers(id.get(), sub->ResolveSymLinks(id.get()).second.get()), 0);
  // An empty identifier sorts before a real one, but a listing cannot start from it.
  const the_identifier nameless("");
  EXPECT_EQ(sub->CompareIdentifiers(&nameless, id.get()), -1);
  EXPECT_FALSE(sub->GetIterator(&nameless));
  EXPECT_CODE(sub->GetError(), kOpenFailed);

  fs::remove(temp / "sub/\xFF");
  // The mode has to be looked up and is lost with the file, while the type is still known from the
  // listing. The failed lookup stays as the iterator's error until it is taken, and Next then goes
  // on to the end.
  EXPECT_EQ(entry->GetMode(), kUnknown);
  EXPECT_EQ(entry->GetType(), EntryType::Regular);
  EXPECT_CODE(entry->TakeError(), kNotFound);
  entry->Next();
  EXPECT_TRUE(IsEndOfListing(entry->GetError()));
}

TEST_F(PosixDir, SetsTimesBefore1970) {
  const auto file = dir.Create(u"f", false, nullptr);
  SetEntryTimesRequest byName;
  byName.name = u"f";
  // Negative times lie before the epoch and must come back exactly, neither rounded toward zero
  // nor turned into large positive ones.
  byName.times = {.modification = -1500, .access = 2001};
  EXPECT_SUCCESS(SendRequest(dir, byName));
  EXPECT_EQ(dir.GetIterator(u"f")->GetModificationTime(), -1500);
  EXPECT_EQ(dir.GetIterator(u"f")->GetAccessTime(), 2001);
  SetFileTimesRequest byFile;
  // -1 must count as a time like others, not as a mark for an error or for no time.
  byFile.times.modification = -1;
  EXPECT_SUCCESS(SendRequest(*file, byFile));
  EXPECT_EQ(dir.GetIterator(u"f")->GetModificationTime(), -1);
}

TEST_F(PosixDir, DescribesItsFileSystem) {
  const auto missing = dir.OpenDir(u"not/there");
  DeviceRequest device;
  // A directory that does not exist still answers with the device of the one it would lie in,
  // whereas asking for its drive size gives zero and leaves it bad.
  EXPECT_SUCCESS(SendRequest(*missing, device));
  EXPECT_EQ(makedev(device.deviceMajor, device.deviceMinor), Stat(".").st_dev);
  EXPECT_EQ(missing->GetDriveSize().total, 0u);
  EXPECT_TRUE(missing->Bad());
  EXPECT_EQ(dir.GetDriveSize().total, fs::space(temp.Path()).capacity);

  posix_dir proc("/proc");
  FileSystemTypeRequest type;
  EXPECT_SUCCESS(SendRequest(proc, type));
  EXPECT_EQ(type.name, u"PROCFS");
  // An unknown type gives an empty string and not null, which EXPECT_STREQ would tell apart.
  EXPECT_STREQ(Common::GetFileSystemName(0), "");
}

TEST_F(PosixDir, OpensSpecialDirectories) {
  EXPECT_EQ(dir.OpenSpecialDir(SpecialDir::Temp)->GetFullPath(), Common::SystemPath(u"/tmp/"));
  EXPECT_FALSE(dir.OpenSpecialDir(SpecialDir{150}));
  EXPECT_CODE(dir.GetError(), kNotSupported);
  const Testing::ScopedEnvironment home("HOME", "/h");
  EXPECT_EQ(String(dir.OpenSpecialDir(SpecialDir::Home)->GetFullPath()), u"/h/");
  // Overrides HOME a second time. A relative value is refused instead of being resolved against
  // the current directory.
  const Testing::ScopedEnvironment relative("HOME", "h");
  EXPECT_FALSE(dir.OpenSpecialDir(SpecialDir::Home));
  EXPECT_CODE(dir.GetError(), kOpenFailed);
}

TEST_F(PosixDir, ChainIsCreatedUnlessAFileIsInTheWay) {
  const access_rights access{0700};
  const auto create = [&](StringView name) {
    return CreateDirectoryChain(*dir.OpenDir(name), &access);
  };
  EXPECT_SUCCESS(create(u"a/b/c"));
  // A chain that is already there counts as success, so callers need not check first.
  EXPECT_SUCCESS(create(u"a/b/c"));
  // The access rights apply to the levels made on the way, not just to the last one.
  for (const char* level : {"a", "a/b", "a/b/c"}) EXPECT_EQ(Stat(level).st_mode, S_IFDIR | 0700u);
  WriteFile(temp / "file", "");
  EXPECT_CODE(create(u"file"), kCreateFailed);
  EXPECT_CODE(create(u"file/x/y"), kCreateFailed);
}

// A folder's default ACL takes the place of the umask for what is made in it and lets whoever it
// names use that; what the directory makes has its mode less the umask and no ACL, as where the
// folder passes nothing on, and so passes nothing on in turn.
TEST_F(PosixDir, WhatItMakesTakesNoAclFromTheFolderAbove) {
  using Testing::AclEntry;
  const fs::path shared = temp / "shared";
  fs::create_directory(shared);
  // The owner's entry leaves out what only the mode that is set once the ACL is gone gives back.
  const std::vector<AclEntry> passedOn = {{AclEntry::kOwner, Testing::kReadExecute},
                                          {AclEntry::kUser, Testing::kAll, geteuid() + 1},
                                          {AclEntry::kOwningGroup, Testing::kReadExecute},
                                          {AclEntry::kMask, Testing::kAll},
                                          {AclEntry::kOthers, Testing::kRead}};
  if (!Testing::WriteAcl(shared, Testing::kDefaultAcl, passedOn)) {
    GTEST_SKIP() << "the file system of the temporary folder keeps no ACL";
  }
  const access_rights asked{0750};
  struct Case {
    const char* name;
    std::function<bool(rio_dir&)> make;  // False where it fails.
    mode_t mode;                         // Before the umask.
  };
  // Takes the file over and so closes it on return, before its mode and ACL are checked.
  const auto file = [](std::unique_ptr<rio_file> made) { return made && !made->Bad(); };
  const Case cases[] = {
      {"created", [&](rio_dir& in) { return file(in.OpenOrCreate(u"created", false, nullptr)); },
       0644},
      {"new", [&](rio_dir& in) { return file(in.Create(u"new", false, nullptr)); }, 0644},
      {"asked", [&](rio_dir& in) { return file(in.Create(u"asked", false, &asked)); }, 0750},
      {"folder",
       [&](rio_dir& in) {
         in.CreateDir(u"folder", nullptr);
         return in.GetError().IsSuccess();
       },
       0755},
      {"asked-folder",
       [&](rio_dir& in) {
         in.CreateDir(u"asked-folder", &asked);
         return in.GetError().IsSuccess();
       },
       0750},
      {"pipe",
       [&](rio_dir& in) {
         in.CreateDeviceNode(u"pipe", EntryType::Fifo, 0640, 0, 0);
         return in.GetError().IsSuccess();
       },
       0640},
      {"chain/of/folders",
       [&](rio_dir& in) {
         return CreateDirectoryChain(*in.OpenDir(u"chain/of/folders"), nullptr).IsSuccess();
       },
       0755},
  };
  // The masks are 022 and 077. An entry asked for with 0750 keeps 0750 under the first and gets
  // 0700 under the second; the pipe's 0640 becomes 0640 and 0600.
  for (const mode_t mask : {S_IWGRP | S_IWOTH, S_IRWXG | S_IRWXO}) {
    for (const Case& row : cases) {
      SCOPED_TRACE(testing::Message() << row.name << " under the umask " << std::oct << mask);
      // Until its ACL is gone, what is made is its owner's alone.
      std::vector<mode_t> seen;
      umask(mask);
      bool made = false;
      {
        // Called with a descriptor while the entry is being made. It keeps the group and other
        // bits of the mode at that moment, which must all be zero.
        const Testing::ScopedLook look([&seen](int descriptor) {
          struct stat status {};
          if (fstat(descriptor, &status) == 0) seen.push_back(status.st_mode & (S_IRWXG | S_IRWXO));
        });
        posix_dir in(shared.string());
        made = row.make(in);
      }
      // Put back before the checks, as a failing ASSERT_TRUE leaves the test at once and the umask
      // belongs to the whole process.
      umask(022);
      EXPECT_THAT(seen, testing::Each(0U));
      // Each also holds for an empty list, so without this the check above would pass if the hook
      // had not run.
      EXPECT_FALSE(seen.empty());
      ASSERT_TRUE(made);
      // Climbs from the full name to its first component: chain/of/folders, chain/of, chain, and
      // then the empty path ends the loop.
      for (fs::path each = row.name; !each.empty(); each = each.parent_path()) {
        EXPECT_EQ(Testing::AclsOf(shared / each), std::vector<std::string>{}) << each;
        EXPECT_EQ(Permissions(("shared" / each).string()), (row.mode & ~mask)) << each;
      }
      // Removes the first component with all below it, so that the next umask starts without the
      // entry.
      fs::remove_all(shared / fs::path(row.name).begin()->string());
    }
  }
}

// A folder keeps the set-group-ID bit that it took from the folder above, which gives what is made
// in it that folder's group. What the folder above may pass an ACL on to, as where its ACL cannot
// be read, loses that ACL; what cannot lose it, or take its mode, is not left.
TEST_F(PosixDir, WhatItMakesIsLeftOnlyWithoutAnAclAndWithItsMode) {
  struct Case {
    const char* name;
    std::function<bool(rio_dir&)> make;  // False where it fails.
    // Also tells whether the set-group-ID bit is expected: the folder takes it over, the file and
    // the pipe do not.
    bool folder;
  };
  const auto file = [](std::unique_ptr<rio_file> made) { return made && !made->Bad(); };
  const auto succeeded = [](rio_dir& in) { return in.GetError().IsSuccess(); };
  const Case cases[] = {
      {"file", [&](rio_dir& in) { return file(in.OpenOrCreate(u"file", false, nullptr)); }, false},
      {"folder",
       [&](rio_dir& in) {
         in.CreateDir(u"folder", nullptr);
         return succeeded(in);
       },
       true},
      {"pipe",
       [&](rio_dir& in) {
         in.CreateDeviceNode(u"pipe", EntryType::Fifo, 0640, 0, 0);
         return succeeded(in);
       },
       false},
  };
  const auto makeIn = [](const fs::path& folder, const Case& row) {
    posix_dir in(folder.string());
    return row.make(in);
  };
  const fs::path grouped = temp / "grouped";
  fs::create_directory(grouped);
  fs::permissions(grouped, fs::perms::set_gid, fs::perm_options::add);
  for (const bool unreadable : {false, true}) {
    for (const Case& row : cases) {
      SCOPED_TRACE(std::string(row.name) + (unreadable ? " where the ACL cannot be read" : ""));
      std::size_t dropped = 0;
      {
        // Present in the second round only. It ends with the block, so the checks that follow run
        // without the fault.
        const std::optional<Testing::Fault> fault =
            unreadable ? std::make_optional<Testing::Fault>(Testing::Call::Getxattr, EIO)
                       : std::nullopt;
        const Testing::ScopedLook look([&dropped](int) { ++dropped; });
        ASSERT_TRUE(makeIn(grouped, row));
      }
      // The hook runs where an ACL has to be dropped. That step is left out when the folder is
      // seen to have none, and taken to be on the safe side when reading it fails.
      EXPECT_EQ(dropped > 0, unreadable);
      const fs::path made = grouped / row.name;
      EXPECT_EQ(Testing::AclsOf(made), std::vector<std::string>{});
      EXPECT_EQ((Stat(("grouped/" + std::string(row.name)).c_str()).st_mode & S_ISGID) != 0,
                row.folder);
      fs::remove(made);
    }
  }

  const fs::path sharing = temp / "sharing";
  fs::create_directory(sharing);
  if (!Testing::WriteAcl(sharing, Testing::kDefaultAcl,
                         {{Testing::AclEntry::kOwner, Testing::kAll},
                          {Testing::AclEntry::kUser, Testing::kAll, geteuid() + 1},
                          {Testing::AclEntry::kOwningGroup, 0},
                          {Testing::AclEntry::kMask, Testing::kAll},
                          {Testing::AclEntry::kOthers, 0}})) {
    GTEST_SKIP() << "the file system of the temporary folder keeps no ACL";
  }
  // The first call fails when the inherited ACL is to be removed, the second when the mode is to
  // be set. Either way making the entry must fail and the half-finished entry must be gone.
  for (const Testing::Call call : {Testing::Call::Fremovexattr, Testing::Call::Fchmod}) {
    for (const Case& row : cases) {
      SCOPED_TRACE(row.name);
      bool made = false;
      {
        const Testing::Fault fault(call, EIO);
        made = makeIn(sharing, row);
      }
      EXPECT_FALSE(made);
      EXPECT_FALSE(fs::exists(fs::symlink_status(sharing / row.name)));
    }
  }
}

}  // namespace
}  // namespace File
