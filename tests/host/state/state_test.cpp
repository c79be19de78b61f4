/*
 * Runs the host's state code on real files in temporary folders and checks what it keeps, what it
 * refuses and what it leaves untouched. The tests go from the SQLite file and the files beside it,
 * to the folder that holds them, to the key that seals the secrets. Many open the state in a scope
 * of its own, since closing it also acts on the disk, then spoil or compare files and open it
 * again. Faults and calls of other processes come in through the file seam, which is shared by the
 * whole process, as are the umask and the log sink; tests that set one put it back. Refusals are
 * compared as text, because the commands they hold are meant to be followed.
 */
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <thread>

#include <gmock/gmock.h>
#include <sqlite3.h>

#include "common/errors.h"
#include "common/system/file_descriptor.h"
#include "common/text/utf8.h"
#include "host/platform/logging.h"
#include "host/state/secrets.h"
#include "host/state/sqlite_files.h"
#include "host/state/state_folder.h"
#include "tests/host/state/accounts.h"
#include "tests/host/state/secrets_fixture.h"
#include "tests/support/acl.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"

namespace Host {
namespace {

namespace fs = std::filesystem;

// Where more than one connection may hold a state file, SQLite maps shared memory beside it: that
// file too is made by the one maker, without an ACL whatever the folder passes on, and made and
// mapped through the seam, whose failure fails the statement alone.
TEST(Database, SharedMemoryIsMadeAndMappedThroughTheSeam) {
  using Testing::AclEntry;
  const Testing::TempDir folder;
  const fs::path file = folder / "shared.db";
  // SQLite names the shared memory after the database file, so this is the path that the maker has
  // to be seen making.
  const fs::path memory = file.string() + "-shm";
  // A folder's default ACL passes on to what is made in it. This one gives a second user, the
  // running one's id plus 1, full rights, so a file made in the plain way would carry an entry for
  // that user. The result is kept because the check of the ACLs further down runs only where one
  // could be set.
  const bool acls = Testing::WriteAcl(folder.Path(), Testing::kDefaultAcl,
                                      {{AclEntry::kOwner, Testing::kAll},
                                       {AclEntry::kUser, Testing::kAll, geteuid() + 1},
                                       {AclEntry::kOwningGroup, 0},
                                       {AclEntry::kMask, Testing::kAll},
                                       {AclEntry::kOthers, Testing::kRead}});
  // One handle is shared by both lambdas: each open fills it afresh, so the connection before must
  // be closed by then.
  sqlite3* opened = nullptr;
  const auto open = [&] {
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              StateFileSystem()),
              SQLITE_OK);
  };
  const auto run = [&opened](const char* statement) {
    return sqlite3_exec(opened, statement, nullptr, nullptr, nullptr);
  };
  // Only calls made inside this action are recorded, so the open and the change to WAL must both
  // happen here. One row is inserted so that the log and the shared memory are really used.
  const std::vector<Call> calls = CallsOf([&] {
    open();
    EXPECT_EQ(run("PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1)"),
              SQLITE_OK);
  });
  // The make is recorded under the path of the shared memory, the mapping under that of the state
  // file. If no make was recorded, `made` is the end and cannot be less than `mapped`. If no
  // mapping was recorded, `mapped` is the end and the first check could still pass, which is why
  // the second one is there.
  const auto made = std::ranges::find(calls, Call{FileCall::kMake, memory});
  const auto mapped = std::ranges::find(calls, Call{FileCall::kMap, file});
  EXPECT_LT(made, mapped) << testing::PrintToString(calls);
  EXPECT_NE(mapped, calls.end()) << testing::PrintToString(calls);
  for (const fs::path& each : {file, memory}) {
    if (acls) {
      EXPECT_EQ(Testing::AclsOf(each), std::vector<std::string>{}) << each;
    }
    EXPECT_EQ(fs::status(each).permissions(), fs::perms::owner_read | fs::perms::owner_write)
        << each;
  }
  // When the last connection to a WAL database closes, SQLite removes the log and the shared
  // memory, so every round below has to map them anew.
  EXPECT_EQ(sqlite3_close(opened), SQLITE_OK);

  for (const int error : {ENOMEM, EIO}) {
    SCOPED_TRACE(std::strerror(error));
    open();
    {
      // Only the mapping is made to fail; the 0 for all other calls lets them go on, so the
      // failure of the statement can come from nothing else.
      const ScopedFaults unmappable(
          [error](FileCall call, const fs::path&) { return call == FileCall::kMap ? error : 0; });
      EXPECT_NE(run("INSERT INTO t VALUES (2)"), SQLITE_OK);
    }
    // The same connection writes again once the fault is gone: the failed mapping must not have
    // spoilt the connection, only the one statement.
    EXPECT_EQ(run("INSERT INTO t VALUES (3)"), SQLITE_OK);
    EXPECT_EQ(sqlite3_close(opened), SQLITE_OK);
  }
}

// SQLite's files are made by the seam's maker alone: where it cannot make the state file, SQLite's
// open of it fails, and where it cannot make a journal or the shared memory, the statement that
// needs it fails; nothing is made in its place.
TEST(Database, WhatNeedsAFileThatTheMakerCannotMakeFailsAndNothingIsMadeInstead) {
  // Each row pairs the file that cannot be made with the journal mode that needs it. The empty
  // suffix stands for the state file itself; a rollback journal is needed under DELETE, the log
  // and the shared memory under WAL.
  const std::pair<const char*, const char*> cases[] = {
      {"", "DELETE"}, {"-journal", "DELETE"}, {"-wal", "WAL"}, {"-shm", "WAL"}};
  for (const auto& [suffix, journal] : cases) {
    SCOPED_TRACE(std::string("state.db") + suffix);
    const Testing::TempDir folder;
    const fs::path file = folder / "state.db";
    const fs::path refused = file.string() + suffix;
    const ScopedFaults full([&refused](FileCall call, const fs::path& path) {
      return call == FileCall::kMake && path == refused ? ENOSPC : 0;
    });
    sqlite3* opened = nullptr;
    const int opening = sqlite3_open_v2(
        file.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, StateFileSystem());
    // Compares two truths: the open succeeds exactly when the refused file is not the state file.
    // With the suffix "-wal", for example, the open must succeed and the statements below must
    // fail.
    EXPECT_EQ(opening == SQLITE_OK, refused != file) << sqlite3_errstr(opening);
    if (opening == SQLITE_OK) {
      // Setting the mode alone may not touch the refused file, so a table is made as well: one of
      // the two statements must need it.
      const std::string statements =
          std::string("PRAGMA journal_mode = ") + journal + "; CREATE TABLE t (x)";
      EXPECT_NE(sqlite3_exec(opened, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // Looks at the path without following links, so that even a link that leads nowhere would
    // count as something made in its place.
    EXPECT_FALSE(fs::exists(fs::symlink_status(refused)));
    // SQLite hands out a handle even when an open fails, and that one must be closed too. Where it
    // gave none, closing null does nothing.
    EXPECT_EQ(sqlite3_close(opened), SQLITE_OK);
  }
}

// Another process may make a file of SQLite's between the look for it and its make: what is there
// then is opened as it stands, neither refused nor made anew.
TEST(Database, AFileMadeMeanwhileIsOpenedAsItStands) {
  const Testing::TempDir folder;
  const fs::path theirs = folder / "theirs.db";
  const fs::path file = folder / "state.db";
  sqlite3* opened = nullptr;
  // Made with SQLite's default file system, as a process that does not use the host's would make
  // it.
  ASSERT_EQ(sqlite3_open(theirs.c_str(), &opened), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(opened, "CREATE TABLE t (x); INSERT INTO t VALUES (42)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_close(opened), SQLITE_OK);
  bool made = false;
  // The hook runs when the seam is about to make the state file, thus after SQLite found none
  // there. It puts the other database in place, once, and returns 0, so the make goes on and meets
  // a file that is already there.
  const ScopedFaults another([&](FileCall call, const fs::path& path) {
    if (call == FileCall::kMake && path == file && !made) made = fs::copy_file(theirs, file);
    return 0;
  });
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            StateFileSystem()),
            SQLITE_OK);
  EXPECT_TRUE(made);
  std::int64_t found = 0;
  // SQLite calls this for each row with the values as text. It must capture nothing to serve as a
  // plain function pointer, so the place for the result comes in through `into`; returning 0 asks
  // for the next row.
  const auto read = [](void* into, int, char** values, char**) {
    *static_cast<std::int64_t*>(into) = std::atoll(values[0]);
    return 0;
  };
  EXPECT_EQ(sqlite3_exec(opened, "SELECT x FROM t", read, &found, nullptr), SQLITE_OK);
  EXPECT_EQ(found, 42);
  EXPECT_EQ(sqlite3_close(opened), SQLITE_OK);
}

// Transactions may nest: a failed inner one takes back its own rows alone, and the outer one goes
// on.
TEST(Database, KeepsATransactionWholeOrNotAtAll) {
  const Testing::TempDir folder;
  {
    Database database(folder / "db");
    database.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, text NOT NULL, bytes NOT NULL)");
    // Both columns are NOT NULL, so the default arguments also show that an empty text and empty
    // bytes are stored as empty values and not as null.
    const auto insert = [&](std::int64_t id, std::string_view text = {},
                            Database::Bytes bytes = {}) {
      database.Execute("INSERT INTO t VALUES (?, ?, ?)", {id, text, bytes});
    };
    // Inserts 2, which works, then 1, which clashes with the row already there. That leaves a
    // half-done transaction whose row 2 must vanish.
    const auto clash = [&] {
      insert(2);
      insert(1);
    };
    // Row 1 comes from the outer transaction and makes the inner one clash. The inner one throws,
    // is caught here, and takes row 2 with it; row 3 then goes in and is committed along with row
    // 1.
    database.Transact([&] {
      // The text has a NUL and a quote inside, hence the given length of 3, and the bytes hold 0
      // and 255: values that would suffer if they were pasted into the statement or cut at the
      // first NUL.
      insert(1, std::string_view("a\0'", 3), std::vector<std::uint8_t>{0, 255});
      EXPECT_ERROR(database.Transact(clash), Common::kOperationFailed);
      insert(3);
    });
    // The same clash outside any transaction: row 2 is taken back again, and the insert of 4 after
    // it shows that the database is still usable.
    EXPECT_ERROR(database.Transact(clash), Common::kOperationFailed);
    insert(4);
  }
  std::vector<std::tuple<std::int64_t, std::string, std::size_t>> rows;
  Database(folder / "db").Execute("SELECT * FROM t", {}, [&](const Database::Row& row) {
    rows.emplace_back(row.Integer(0), row.Text(1), row.Blob(2).size());
  });
  // Row 2 was inserted twice, by the two clashes, and is missing both times. Row 1 has its 3
  // characters and 2 bytes back, read by a new connection.
  EXPECT_EQ(rows, (decltype(rows){{1, {"a\0'", 3}, 2}, {3, "", 0}, {4, "", 0}}));
}

// The line names the file and its folder as bash reads them back.
TEST(Database, AWriteFailsOnceItsFileHasLeftItsPath) {
  const Testing::TempDir temp;
  const fs::path folder = temp / "a b'c";
  fs::create_directory(folder);
  // Bash has no escape inside single quotes, so the quote in the name is written as: end the
  // quotes, an escaped quote, begin them again. The closing quote is left off here, as the rows
  // add the file's name before it or close it at once.
  const std::string shownFolder = "'" + temp.Path().string() + "/a b'\\''c";
  // (what became of the file, the line)
  const std::pair<const char*, std::string> rows[] = {
      {"removed", "the state file " + shownFolder +
                      "/removed' was removed while the host ran, so no change can be kept; stop "
                      "the host, then put the file back, or remove " +
                      shownFolder + "' to start afresh"},
      {"replaced", "the state file " + shownFolder +
                       "/replaced' was replaced while the host ran, so no change can be kept; "
                       "restart the host to serve the file in its place"},
  };
  for (const auto& [change, refusal] : rows) {
    const fs::path file = folder / change;
    Database database(file);
    database.Execute("CREATE TABLE t (n)");
    database.Execute("INSERT INTO t VALUES (1)");
    // A rename moves the name and leaves the open file as it is, so the connection could go on
    // writing to a file that no next start would find.
    fs::rename(file, folder / "elsewhere");
    // The copy holds the same bytes but is another file: what counts is which file lies at the
    // path, not what it contains.
    if (std::string_view(change) == "replaced") fs::copy_file(folder / "elsewhere", file);
    EXPECT_EQ(RefusalOf([&] { database.Execute("INSERT INTO t VALUES (2)"); }), refusal);
    EXPECT_EQ(RefusalOf([&] { database.Transact([&] { database.Execute("DELETE FROM t"); }); }),
              refusal);
    // Reading still works after the file has left its path. The count of 1 shows that neither the
    // refused insert nor the refused delete went through.
    std::int64_t count = 0;
    database.Execute("SELECT count(*) FROM t", {},
                     [&count](const Database::Row& row) { count = row.Integer(0); });
    EXPECT_EQ(count, 1);
    fs::remove(folder / "elsewhere");
  }
}

// 200 letters are no SQLite database and 5 letters are no key. Neither may be taken for something
// to start afresh from, since it may be all that is left of real data.
TEST(StateFolder, ADamagedFileIsRefusedAndLeftAlone) {
  const Testing::TempDir folder;
  const std::string garbage(200, 'x');
  WriteOwnFile(folder / "state.db", garbage);
  WriteOwnFile(folder / "key", "short");
  EXPECT_ERROR(StateFolder(folder.Path()), Common::kOperationFailed);
  EXPECT_ERROR(LoadOrCreateKey(folder.Path(), "key"), Common::kOperationFailed);
  EXPECT_EQ(Testing::ReadFile(folder / "state.db"), garbage);
}

TEST(StateFolder, AUsedFolderWithoutItsStateFileIsRefusedAndLeftAlone) {
  const Testing::TempDir folder;
  // Holds the name and bytes of each entry directly in the folder, sorted because a directory is
  // listed in no fixed order.
  const auto contents = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      names.push_back(entry.path().filename().string() + ' ' +
                      (entry.is_regular_file() ? Testing::ReadFile(entry.path()) : "folder"));
    std::ranges::sort(names);
    return names;
  };
  WriteOwnFile(folder / "state.db", "");
  { const StateFolder never(folder.Path()); }  // A folder that was never used may start empty.
  // The first opening filled the empty file, so from here on the folder counts as used.
  EXPECT_GT(std::filesystem::file_size(folder / "state.db"), 0U);

  // In the first round nothing is put beside the state file, so what the first opening left in the
  // folder must itself be enough to show its use. The second round adds a write-ahead log, which
  // may hold changes that never reached the state file.
  for (const std::string_view log : {"", "frames"}) {
    if (!log.empty()) Testing::WriteFile(folder / "state.db-wal", log);
    std::filesystem::remove(folder / "state.db");
    // The state file is first missing, then there but empty. In a used folder both mean that the
    // state is lost, and a refusal must neither make the file nor fill it.
    for (const bool empty : {false, true}) {
      if (empty) WriteOwnFile(folder / "state.db", "");
      const auto before = contents();
      EXPECT_ERROR(StateFolder(folder.Path()), Common::kOperationFailed);
      EXPECT_EQ(contents(), before);
    }
  }
}

TEST(StateFolder, AnyFileThatOnlyAHostWritesMakesTheFolderUsed) {
  const Testing::TempDir folder;
  for (const char* sign : {"state.db-wal", "secrets.key", "root/"}) {
    const std::filesystem::path state = folder / sign;
    // Each sign names both the state folder and the one entry in it, so every sign is tried alone
    // in a folder of its own. For "root/" the path ends in a slash and its filename is empty,
    // which is how the next line tells the folder from the files.
    const std::filesystem::path file = state / sign;
    if (file.filename().empty()) {
      std::filesystem::create_directories(file);
    } else {
      Testing::WriteFile(file, "frames");
    }
    // Takes all rights from the group and the others, so that the refusal cannot come from them
    // and must come from the sign.
    std::filesystem::permissions(state, std::filesystem::perms::owner_all);
    EXPECT_ERROR(StateFolder(state), Common::kOperationFailed) << sign;
    EXPECT_FALSE(std::filesystem::exists(state / "state.db")) << sign;
  }
  // `zqm-host token` makes the token key before any host has run.
  LoadOrCreateKey(folder / "token", "token.key");
  // A key for the token is no sign of use, so the folder opens and counts as new.
  EXPECT_FALSE(StateFolder(folder / "token").WasUsed());
}

// A first start is on trial until Keep is called: if it ends before, what it made is taken back,
// and what it found stays.
TEST(StateFolder, AFailedFirstStartLeavesTheFolderAsItFoundIt) {
  namespace fs = std::filesystem;
  const Testing::TempDir folder;
  const auto list = [](const fs::path& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(path))
      names.push_back(fs::relative(entry.path(), path).string());
    std::ranges::sort(names);
    return names;
  };
  { const StateFolder failed(folder / "new/state", StateFolder::Use::kStart); }
  // Neither the state folder nor "new" above it is left, as the start had made both.
  EXPECT_EQ(list(folder.Path()), std::vector<std::string>{});

  const fs::path state = folder / "state";
  // These three are there before the start: a token key, a folder and an empty state file, none of
  // which marks the folder as used.
  LoadOrCreateKey(state, "token.key");
  fs::create_directory(state / "management");
  WriteOwnFile(state / "state.db", "");
  // The failed round comes first, and the kept one starts from what it left. That WasUsed is false
  // again in the second round shows that the first left no sign of use.
  for (const bool keep : {false, true}) {
    {
      StateFolder start(state, StateFolder::Use::kStart);
      EXPECT_FALSE(start.WasUsed());
      // A new folder takes writes at once, unlike a used one on trial, so that there is something
      // to take back here: rows in the state file and the key of the secrets.
      start.GetSettings().Set("key", "value");
      Secrets(start).Set("name", "secret");
      if (keep) start.Keep();
    }
    if (!keep) {
      EXPECT_EQ(list(state), (std::vector<std::string>{"management", "state.db", "token.key"}));
      // The state file was found empty and then filled, so to leave it as found means that it
      // stays in place and has 0 bytes again.
      EXPECT_EQ(fs::file_size(state / "state.db"), 0U);
    }
  }
  EXPECT_TRUE(StateFolder(state).WasUsed());
  EXPECT_EQ(StateFolder(state).GetSettings().Get("key"), "value");
}

// Another process of the user may put a file in a new folder while a first start runs there: at a
// name of its own, at one that the host would make, or in place of a file that the host made or of
// the empty state file that it found. The start, refused, takes back only what it made, and that
// file stays as it was.
TEST(StateFolder, AFailedFirstStartLeavesWhatAnotherProcessPutThereMeanwhile) {
  struct Case {
    const char* name;         // Of the other process's file.
    const char* before;       // What the start is about to make as the other process puts it there.
    bool foundEmpty = false;  // Whether the folder held an empty state file to begin with.
  };
  // In the first three rows the foreign file appears just before the state file is made; in the
  // last two it replaces the state file, just before "root" is made.
  const Case cases[] = {
      {"precious", "state.db"},
      {"token.key", "state.db"},
      {"secrets.key", "state.db"},
      {"state.db", "root"},
      {"state.db", "root", /*foundEmpty=*/true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << row.name << (row.foundEmpty ? " found empty" : ""));
    const Testing::TempDir folder;
    const fs::path state = folder / "new/state";
    if (row.foundEmpty) {
      // Makes the folder beforehand in the host's own way, so that the start finds a folder and an
      // empty state file that it did not make.
      MakeStateFolder(state);
      WriteOwnFile(state / "state.db", "");
    }
    std::optional<FileId> theirs;
    const ScopedFaults another([&](FileCall call, const fs::path& path) {
      // Acts once, at the first make of the named file. The check of `theirs` comes first, so a
      // later make of the same name is left alone.
      if (theirs || call != FileCall::kMake || path.filename() != row.before) return 0;
      // The file is written under another name and then moved, so it appears whole and takes the
      // place of anything already there. Its rights let the group and others read it, which the
      // host refuses in files of its own.
      const fs::path draft = path.parent_path() / "draft";
      Testing::WriteFile(draft, "precious");
      fs::permissions(draft, fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read | fs::perms::others_read);
      fs::rename(draft, path.parent_path() / row.name);
      struct stat status {};
      // Records which file this is, and not only what it holds, so that a copy put back in its
      // place would be noticed.
      EXPECT_EQ(lstat((path.parent_path() / row.name).c_str(), &status), 0);
      theirs = FileId::Of(status);
      return 0;
    });
    // The refusal is not looked at, since a file with a name of its own need not cause one. Keep
    // is never called, so the start is taken back in either case.
    RefusalOf([&] {
      StateFolder start(state, StateFolder::Use::kStart);
      Secrets(start).MakeKey();
      LoadOrCreateKeyFile(start.Path() / kTokenKeyFile);
      start.GetSettings().Set("key", "value");
    });
    // Without this a start that never made the awaited file would run undisturbed, and there would
    // be no file to compare.
    ASSERT_TRUE(theirs);
    EXPECT_EQ(FindFile(state / row.name, *theirs), Presence::kInPlace);
    std::map<fs::path, std::string> left;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.Path())) {
      left[fs::relative(entry.path(), folder.Path())] =
          entry.is_directory() ? "folder" : Testing::ReadFile(entry.path());
    }
    // The two folders stay although the start may have made them, as they now hold the other
    // process's file. The state file, keys and folders of the start itself are gone.
    EXPECT_EQ(left,
              (std::map<fs::path, std::string>{{"new", "folder"},
                                               {"new/state", "folder"},
                                               {fs::path("new/state") / row.name, "precious"}}));
  }
}

// What the file seam makes is recorded for the whole process: a first start that is refused takes
// back nothing of another folder that was made and served meanwhile.
TEST(StateFolder, AFailedFirstStartTakesBackNothingOfAnotherFolder) {
  const Testing::TempDir folder;
  // Declared outside the block, so that this folder is opened while the failing start runs and is
  // still in use when that start is taken back.
  std::optional<StateFolder> other;
  const auto names = [&] {
    std::vector<fs::path> found;
    for (const fs::path& entry : fs::directory_iterator(folder / "other"))
      found.push_back(entry.filename());
    std::ranges::sort(found);
    return found;
  };
  std::vector<fs::path> made;
  {
    const StateFolder failed(folder / "failed", StateFolder::Use::kStart);
    other.emplace(folder / "other");
    Secrets(*other).MakeKey();
    made = names();
  }
  EXPECT_FALSE(fs::exists(folder / "failed"));
  // Makes sure that the key was there to be lost, so that the comparison after it says something.
  EXPECT_THAT(made, testing::Contains(fs::path(kSecretsKeyFile)));
  EXPECT_EQ(names(), made);
}

// A used folder's state is read as it lies, through a URI that must name the state file's path byte
// for byte: its reader would end the path at "?" or "#", and read "%41" as "A".
TEST(StateFolder, AUsedFolderWhosePathHoldsWhatAUriReadsOtherwiseOpensItsStateAgain) {
  for (const char* name : {"a?b", "a#b", "a%41b", "a b"}) {
    SCOPED_TRACE(name);
    const Testing::TempDir folder;
    const fs::path state = folder / name / "state";
    {
      StateFolder first(state, StateFolder::Use::kStart);
      first.GetDatabase().EnsureTable("CREATE TABLE kept (x)");
      first.GetDatabase().Execute("INSERT INTO kept VALUES (42)");
      first.Keep();
    }
    std::int64_t found = 0;
    // The refusal is caught as text, so that a failure shows why the folder was not opened; an
    // empty text means that nothing was refused.
    const std::string refusal = RefusalOf([&] {
      StateFolder again(state, StateFolder::Use::kStart);
      EXPECT_TRUE(again.WasUsed());
      again.GetDatabase().Execute("SELECT x FROM kept", {},
                                  [&found](const Database::Row& row) { found = row.Integer(0); });
    });
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(found, 42);
  }
}

// A start on a used folder may read everything and write nothing until AllowWrites, so that a
// start that fails later leaves the folder untouched.
TEST(StateFolder, AUsedFolderOnTrialWritesNothingUntilItIsAllowed) {
  const Testing::TempDir folder;
  {
    StateFolder state(folder.Path());
    state.GetSettings().Set("key", "value");
    Secrets(state).Set("name", "secret");
  }
  // Each entry's bytes and times, and the folder's times, which making and removing a file beside
  // the state file changes.
  const auto contents = [&] {
    std::map<std::string, std::string> files;
    const auto times = [](const std::filesystem::path& path) {
      struct stat status {};
      // The change time is taken along with the modification time, because a program can set the
      // latter back but not the former.
      EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
      return std::to_string(status.st_mtim.tv_sec) + '.' + std::to_string(status.st_mtim.tv_nsec) +
             ' ' + std::to_string(status.st_ctim.tv_sec) + '.' +
             std::to_string(status.st_ctim.tv_nsec);
    };
    files[folder.Path().string()] = times(folder.Path());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
      files[entry.path().string()] =
          times(entry.path()) +
          (entry.is_regular_file() ? ' ' + Testing::ReadFile(entry.path()) : "");
    }
    return files;
  };
  const auto before = contents();
  {
    StateFolder state(folder.Path(), StateFolder::Use::kStart);
    EXPECT_EQ(state.GetSettings().Get("key"), "value");
    EXPECT_ERROR(state.GetSettings().Set("key", "other"), Common::kOperationFailed);
    // Reading a secret needs the key's file as well as the state file, so this also shows that
    // using the key leaves no trace on the disk.
    EXPECT_EQ(Secrets(state).Get("name"), "secret");
  }
  // Compared only after the start is gone, so whatever closing the database might write or remove
  // would be seen too.
  EXPECT_EQ(contents(), before);
  {
    StateFolder state(folder.Path(), StateFolder::Use::kStart);
    state.AllowWrites();
    state.GetSettings().Set("key", "other");
  }
  EXPECT_EQ(StateFolder(folder.Path()).GetSettings().Get("key"), "other");
}

// A umask takes bits away from the mode that a file is made with. Under 0 nothing is taken, so too
// wide a mode would show; under 0777 everything is, so the owner's own rights have to be set
// explicitly.
TEST(StateFolder, FoldersAndKeysAreTheirOwnersAloneWhateverTheUmask) {
  namespace fs = std::filesystem;
  const Testing::TempDir folder;
  const mode_t umask = ::umask(0);
  // One that gives all away, and one that takes all.
  for (const mode_t mask : {mode_t{0}, mode_t{0777}})
    for (const char* made : {"host", "token"}) {
      SCOPED_TRACE(testing::Message() << made << " under the umask " << std::oct << mask);
      ::umask(mask);
      // The folders above the state folder are not there yet and are made under the same umask.
      // The name is the mask in decimal, so 0777 gives "511".
      const fs::path state = folder / std::to_string(mask) / made / "state";
      if (std::string_view(made) == "host") {
        StateFolder(state).Keep();
      } else {
        LoadOrCreateKey(state, "token.key");
      }
      LoadOrCreateKey(state, "key");
      for (const fs::path& path : fs::recursive_directory_iterator(state)) {
        // Folders must come out as 0700 and files as 0600, with no other bit set.
        const auto mode = fs::status(path).permissions() & fs::perms::all;
        EXPECT_EQ(mode, fs::is_directory(path) ? fs::perms::owner_all
                                               : fs::perms::owner_read | fs::perms::owner_write)
            << path;
      }
      EXPECT_EQ(fs::status(state).permissions() & fs::perms::all, fs::perms::owner_all);
    }
  ::umask(umask);
}

TEST(StateFolder, AFolderThatAnotherUserMayChangeIsRefusedUpToTheRoot) {
  const Testing::TempDir folder;
  const fs::path above = folder / "above";
  const fs::path parent = above / "parent";
  const fs::path state = parent / "state";
  LoadOrCreateKey(state, "token.key");
  const std::optional<Account> other = OtherUser();
  const Account me{geteuid(), getegid()};
  // Where there is no second user the table is still built, with the running user in that place;
  // the rows that need another one are then skipped.
  const Account anybody = other.value_or(me);
  const TestAccounts::Group listing = ListingAnotherUser();
  // Given to both calls below, so that who belongs to which group is told by the test: the row
  // with `listing.id` relies on it.
  const TestAccounts accounts({}, {listing});

  constexpr char kChangeable[] = "which another user may change";
  struct Case {
    // A reference on purpose: further down the address tells whether a row changes the state
    // folder itself or one above it.
    const fs::path& changed;
    fs::perms mode;
    Account owner;
    const char* refusal;  // Empty where it is accepted.
    bool needsOtherUser = false;
  };
  const fs::perms open = fs::perms::all;
  const fs::perms sticky = fs::perms::all | fs::perms::sticky_bit;
  // This is 0775: the group may write and others may not. The mode on the next line is 0770.
  const fs::perms groupWrites = fs::perms::all & ~fs::perms::others_write;
  const fs::perms groupMayWrite = fs::perms::owner_all | fs::perms::group_all;
  // The rows come in pairs that differ in one point. The sticky bit excuses a folder above that
  // others may write, but not one that another user owns. Writing by the group is accepted for a
  // group that nobody else is in, and refused for one that holds other users.
  const Case cases[] = {
      // The folder itself is judged as the folders above are, but never saved by the sticky bit.
      {state, fs::perms::owner_all | fs::perms::others_write, me,
       "may be changed by another user (others may write it); run: chmod 700 "},
      {state, sticky, me, "may be changed by another user (others may write it); run: chmod 700 "},
      {state,
       groupMayWrite,
       {me.user, anybody.group},
       "may be changed by another user (its group, which holds other users, may write it); run: "
       "chmod 700 ",
       true},
      {state, groupMayWrite, {me.user, UnusedGroup()}, "", true},
      {parent, open, me, "(others may write it)"},
      {above, open, me, "(others may write it)"},
      {parent, sticky, me, ""},
      {above, sticky, me, ""},
      {parent, groupWrites, {me.user, UnusedGroup()}, "", true},
      {above,
       groupWrites,
       {me.user, anybody.group},
       "(its group, which holds other users, may write it)",
       true},
      {parent,
       groupWrites,
       {me.user, listing.id},
       "(its group, which holds other users, may write it)",
       true},
      {parent,
       fs::perms::owner_read | fs::perms::owner_exec,
       {anybody.user, me.group},
       "(another user owns it)",
       true},
      {above, sticky, {anybody.user, me.group}, "(another user owns it)", true},
      {state,
       fs::perms::owner_all,
       {anybody.user, me.group},
       "is not owned by the running user; give a folder of your own with --state DIR",
       true},
  };
  for (const Case& row : cases) {
    if (row.needsOtherUser && !other) continue;
    SCOPED_TRACE(row.changed.string() + ", expected: " + row.refusal);
    // Giving a folder to the user and group that already own it needs no privilege, so the rows
    // without another user can run for anybody.
    ASSERT_EQ(chown(row.changed.c_str(), row.owner.user, row.owner.group), 0);
    fs::permissions(row.changed, row.mode);
    // Opening the state and making a key reach the folder by separate ways, so both must come to
    // the same verdict.
    for (const auto& use :
         {std::function<void()>([&] {
            StateFolder{state, StateFolder::Use::kReady, accounts};
          }),
          std::function<void()>([&] { LoadOrCreateKey(state, "token.key", accounts); })}) {
      const std::string refusal = RefusalOf(use);
      if (*row.refusal == '\0') {
        EXPECT_EQ(refusal, "");
      } else {
        EXPECT_THAT(refusal, testing::HasSubstr(row.refusal));
        // The wording about another user changing it belongs to the folders above; the state
        // folder has refusals of its own, given in full in its rows.
        if (&row.changed != &state) {
          EXPECT_THAT(refusal, testing::HasSubstr(kChangeable));
        }
      }
    }
    // All rows share one chain of folders. Each must leave it as it was, or the next row could be
    // refused for the sake of this one.
    ASSERT_EQ(chown(row.changed.c_str(), me.user, me.group), 0);
    fs::permissions(row.changed, fs::perms::owner_all);
  }
  // Anybody but root meets a folder that root owns.
  if (geteuid() != 0) {
    EXPECT_THAT(RefusalOf([] { LoadOrCreateKey("/", "token.key"); }),
                testing::HasSubstr("is not owned by the running user; give a folder of your own"));
  }
  // Skips only now, after the rows that need no other user have been checked.
  if (!other) GTEST_SKIP() << kNeedsOtherUser;
}

// Each kind of fault is tried on each of the files. The refusal must name the file and the remedy,
// and the start must neither mend nor remove anything.
TEST(StateFolder, AStateOrKeyFileThatIsNotTheUsersAloneIsRefusedAndLeftAlone) {
  const Testing::TempDir folder;
  const std::optional<Account> other = OtherUser();
  const auto snapshot = [](const fs::path& state) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(state)) {
      // Does not follow links, so a link is seen as a link, and its target as an entry of its own.
      const fs::file_status status = fs::symlink_status(entry.path());
      const std::string content =
          fs::is_regular_file(status) ? Testing::ReadFile(entry.path()) : "";
      files[entry.path().string()] = std::to_string(static_cast<int>(status.permissions())) + ' ' +
                                     std::to_string(std::hash<std::string>()(content));
    }
    return files;
  };
  using Spoil = std::function<void(const fs::path&)>;
  const auto linked = [](const fs::path& file) {
    const fs::path real = file.string() + ".real";
    // The log and the shared memory may be absent once the state is closed. Then an empty target
    // is made, so that the link always leads to a real file.
    if (fs::exists(file)) fs::rename(file, real);
    if (!fs::exists(real)) WriteOwnFile(real, "");
    // The link holds just the name of its target, which is looked up from the folder that the link
    // is in.
    fs::create_symlink(real.filename(), file);
  };
  const auto madeFolder = [](const fs::path& file) {
    fs::remove(file);
    fs::create_directory(file);
  };
  // Adds a bit to the rights that the file has: 0600 with reading by the group becomes 0640.
  const auto opened = [](fs::perms mode) {
    return [mode](const fs::path& file) {
      if (!fs::exists(file)) WriteOwnFile(file, "");
      fs::permissions(file, mode, fs::perm_options::add);
    };
  };
  const Spoil given = [&other](const fs::path& file) {
    if (!fs::exists(file)) WriteOwnFile(file, "");
    // `other` may be empty; it is read only when this runs, and the rows that run it are skipped
    // when there is no other user.
    ASSERT_EQ(chown(file.c_str(), other->user, other->group), 0);
  };
  struct Case {
    Spoil spoil;
    const char* refusal;
    const char* command = "";  // What the line says to run, which begins as this.
    bool needsOtherUser = false;
  };
  const Case cases[] = {
      {linked, "is a symbolic link; put the file itself in its place"},
      {madeFolder, "is not a regular file; put the file itself in its place"},
      {opened(fs::perms::group_read), "may be read or written by its group or by others",
       "; run: chmod 600 "},
      {opened(fs::perms::others_write), "may be read or written by its group or by others",
       "; run: chmod 600 "},
      {given, "is owned by the user nobody, not by the running user",
       "; if what it holds is yours, as root, run: chown ", true},
  };
  // Every pair of file and fault gets a new state folder: 6 files and 5 faults make 30 folders, or
  // 24 where there is no other user.
  int round = 0;
  for (const char* name : {"state.db", "state.db-wal", "state.db-shm", "secrets.key",
                           "secrets.key.spare", "token.key"}) {
    for (const auto& [spoil, refusal, command, needsOtherUser] : cases) {
      if (needsOtherUser && !other) continue;
      const fs::path state = folder / std::to_string(++round);
      {
        StateFolder used(state);
        Secrets(used).Set("name", "secret");
        LoadOrCreateKey(state, "token.key");
      }
      spoil(state / name);
      SCOPED_TRACE(std::string(name) + ": " + refusal);
      const auto before = snapshot(state);
      // The three steps open everything that a start reads, so whichever of them first meets the
      // spoilt file gives the refusal. The rest is never reached.
      const std::string line = RefusalOf([&] {
        StateFolder start(state, StateFolder::Use::kStart);
        const Secrets secrets(start);
        LoadOrCreateKey(state, "token.key");
      });
      const fs::path file = state / name;
      // The spare holds the key of the secrets, and the command that puts it in place mends all.
      const fs::path spare = state / "secrets.key.spare";
      // For the key of the secrets the line does not say how to mend the found file: it names the
      // spare, which brings the secrets back whatever became of the file.
      EXPECT_THAT(line,
                  testing::HasSubstr(file.string() + ' ' + refusal +
                                     (file != state / kSecretsKeyFile
                                          ? command
                                          : "; a host kept the key that they are sealed with in " +
                                                spare.string() + ": move " + file.string() +
                                                " aside, then run: mv " + spare.string() + ' ' +
                                                file.string())));
      EXPECT_EQ(snapshot(state), before);
    }
  }
  if (!other) GTEST_SKIP() << kNeedsOtherUser;
}

// Another user who tries to make a file in a folder while it is made never can, not for an
// instant, under any umask.
TEST(StateFolder, NoOtherUserCanEnterAFolderWhileItIsMade) {
  // Needs a second user to act as, so there is nothing to check without one.
  const std::optional<Account> other = OtherUser();
  if (!other) GTEST_SKIP() << kNeedsOtherUser;
  const Testing::TempDir folder;
  fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_exec |
                                     fs::perms::others_exec);  // Others may pass.
  constexpr int kRounds = 300;
  std::atomic<int> round = 0;
  std::atomic<int> entered = 0;
  std::thread intruder([&] {
    // For this thread alone.
    setfsgid(other->group);
    // When a thread of root takes on an ordinary user here, Linux also takes away its power to
    // pass over file permissions, so its opens below are judged like those of any other user.
    setfsuid(other->user);
    // Follows the maker: it tries the folder that is being made now, over and over, and moves on
    // as `round` does. It may miss a number, and it ends once `round` reaches 300.
    for (int now = 0; now < kRounds; now = round) {
      const fs::path made = folder / std::to_string(now);
      // Tries both the folder above and the state folder in it, since both are new and either
      // might be open for an instant.
      for (const fs::path& place : {made / "x", made / "state" / "x"}) {
        // With O_EXCL the open succeeds only by making the file, so every valid descriptor means
        // that the other user could write there.
        const Common::FileDescriptor file(open(place.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600));
        if (file) ++entered;
      }
    }
  });
  // With nothing masked, a folder made with too wide a mode and narrowed afterwards would be open
  // in between, which is what the thread is trying to hit.
  const mode_t umask = ::umask(0);
  // `round` is raised only after a folder is finished, so while folder 7 is being made the thread
  // is trying 7. The last step sets 300 and ends the thread.
  for (int made = 0; made < kRounds; round = ++made) {
    LoadOrCreateKey(folder / std::to_string(made) / "state", "token.key");
  }
  ::umask(umask);
  intruder.join();
  EXPECT_EQ(entered, 0);
}

// The folder does not exist at first, so the eight threads race to make it as well as the key.
// Only one key may win, and the losers must return that one and not their own.
TEST(StateFolder, RacingMakersGetTheSameKey) {
  const Testing::TempDir folder;
  std::vector<std::future<SecretKey>> keys(8);
  for (auto& key : keys)
    key = std::async(std::launch::async,
                     [&folder] { return LoadOrCreateKey(folder / "new", "key"); });
  // Each thread's key is compared with what a later call loads, so a key that was returned but
  // then replaced on the disk would show.
  for (auto& key : keys) EXPECT_EQ(key.get(), LoadOrCreateKey(folder / "new", "key"));
  EXPECT_NE(LoadOrCreateKey(folder / "new", "other"), LoadOrCreateKey(folder / "new", "key"));
}

// The refusal names the folder as bash reads its path back.
TEST(StateFolder, AFolderInUseIsRefusedToAnotherHostUntilItsHostLetsGo) {
  const Testing::TempDir temp;
  const fs::path path = temp / "a b'c";
  std::optional<StateFolder> serving(std::in_place, path);
  EXPECT_EQ(RefusalOf([&] { const StateFolder another(path); }),
            "the state folder '" + temp.Path().string() + "/a b'\\''c' is in use by another host");
  // Letting go of the object is all that is needed for the next host to get in; nothing has to be
  // removed by hand.
  serving.reset();
  EXPECT_EQ(RefusalOf([&] { const StateFolder another(path); }), "");
}

TEST(Secrets, AreUnreadableOnDiskAndBoundToTheirNames) {
  const Testing::TempDir folder;
  {
    StateFolder state(folder.Path());
    Secrets secrets(state);
    secrets.Set("empty", "");
    for (const char* name : {"kept", "moved", "cut", "erased"}) secrets.Set(name, "open sesame");
    secrets.Erase("erased");
    // Moves a sealed box to another name behind the back of Secrets. The box belongs to the name
    // that it was sealed under, so reading it as "elsewhere" must fail and not give the text.
    state.GetDatabase().Execute("UPDATE secrets SET name = 'elsewhere' WHERE name = 'moved'");
    // Keeps the first 5 bytes of the box, to show that a cut one is an error and not a shorter
    // secret.
    state.GetDatabase().Execute("UPDATE secrets SET box = substr(box, 1, 5) WHERE name = 'cut'");
  }
  // Read after the state is closed, so that the rows are in the file itself and not in a log
  // beside it.
  EXPECT_THAT(Testing::ReadFile(folder / "state.db"), testing::Not(testing::HasSubstr("sesame")));

  StateFolder state(folder.Path());
  const Secrets secrets(state);
  EXPECT_EQ(secrets.Get("kept"), "open sesame");
  EXPECT_EQ(secrets.Get("empty"), "");
  // A name that has no secret gives nothing, whereas one whose box cannot be opened is an error:
  // callers can tell the two apart.
  EXPECT_EQ(secrets.Get("erased"), std::nullopt);
  EXPECT_ERROR(secrets.Get("elsewhere"), Common::kOperationFailed);
  EXPECT_ERROR(secrets.Get("cut"), Common::kOperationFailed);
}

TEST(Secrets, AFolderWhoseKeyIsLostOrForeignIsRefused) {
  const Testing::TempDir folder;
  const auto open = [&] {
    StateFolder state(folder.Path());
    return Secrets(state).Get("kept");
  };
  // Only builds the object and reads no secret, to show that a foreign key is refused at once and
  // not at the first use.
  const auto construct = [&] {
    StateFolder state(folder.Path());
    const Secrets secrets(state);
  };
  {
    StateFolder state(folder.Path());
    Secrets(state).Set("kept", "open sesame");
  }
  const std::string key = Testing::ReadFile(folder / "secrets.key");
  std::filesystem::remove(folder / "secrets.key");
  EXPECT_ERROR(open(), Common::kOperationFailed);
  // No new key may be made while secrets are stored: it could not open them, and it would hide
  // that the old one is missing.
  EXPECT_FALSE(std::filesystem::exists(folder / "secrets.key"));

  // Has the length of the real key, so it can be refused only for not fitting the stored secrets.
  const std::string foreign(key.size(), 'k');
  Testing::WriteFile(folder / "secrets.key", foreign);
  std::filesystem::permissions(folder / "secrets.key", std::filesystem::perms::owner_read);
  EXPECT_ERROR(construct(), Common::kOperationFailed);
  EXPECT_EQ(Testing::ReadFile(folder / "secrets.key"), foreign);

  // The foreign file may only be read, so it is removed and not written over.
  std::filesystem::remove(folder / "secrets.key");
  Testing::WriteFile(folder / "secrets.key", key);
  std::filesystem::permissions(folder / "secrets.key", std::filesystem::perms::owner_read);
  EXPECT_EQ(open(), "open sesame");
  {
    StateFolder state(folder.Path());
    Secrets(state).Erase("kept");
  }
  std::filesystem::remove(folder / "secrets.key");
  EXPECT_EQ(open(), std::nullopt);  // Without secrets, a new key loses nothing.
  // Reading without secrets makes no key; the first Set below does, and it is a different one from
  // before.
  EXPECT_FALSE(std::filesystem::exists(folder / "secrets.key"));
  {
    StateFolder state(folder.Path());
    Secrets(state).Set("kept", "new");
  }
  EXPECT_EQ(open(), "new");
  EXPECT_NE(Testing::ReadFile(folder / "secrets.key"), key);
}

// A secret written after its key's file was taken is sealed with a key that the next start finds.
TEST(Secrets, AKeyFileTakenWhileTheyAreOpenIsWrittenBackOrRefused) {
  const FolderWithASecret sealed;
  const auto& [folder, file, key] = sealed;
  {
    StateFolder state(folder.Path());
    Secrets secrets(state);
    // As long as the real key, so that its content alone is what is wrong with it.
    const std::string foreign(key.size(), 'k');
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"set", [&] { secrets.Set("second", "2"); }},
        {"erase", [&] { secrets.Erase("kept"); }},
    };
    for (const auto& [name, write] : writes) {
      SCOPED_TRACE(name);
      fs::remove(file);
      write();
      EXPECT_EQ(Testing::ReadFile(file), key);
      EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

      fs::remove(file);
      WriteOwnFile(file, foreign);
      // A foreign key is never written over, as it may be what opens the secrets of some other
      // state. The write is refused instead, since its secret would be sealed with a key that no
      // file in place holds.
      EXPECT_THAT(RefusalOf(write), testing::HasSubstr(file.string() + " holds another key"));
      EXPECT_EQ(Testing::ReadFile(file), foreign);
      fs::remove(file);
      WriteOwnFile(file, key);  // The same key in another file will do.
      write();
    }
    fs::remove(file);
    secrets.Set("third", "3");
  }
  StateFolder state(folder.Path());
  const Secrets secrets(state);
  // The erase went through, also when it was repeated for a name that was already gone.
  EXPECT_EQ(secrets.Get("kept"), std::nullopt);
  EXPECT_EQ(secrets.Get("second"), "2");
  EXPECT_EQ(secrets.Get("third"), "3");
}

// Whatever is written next, and when they are gone, a key file taken from under them comes back.
TEST(Secrets, AKeyFileTakenIsWrittenBackBeforeEveryWriteAndAtTheEnd) {
  const FolderWithASecret sealed;
  const auto& [folder, file, key] = sealed;
  const auto writtenBack = [&] {
    return fs::exists(file) && Testing::ReadFile(file) == key &&
           fs::status(file).permissions() == (fs::perms::owner_read | fs::perms::owner_write);
  };
  {
    StateFolder state(folder.Path());
    // Nothing is written through this object. While it is there, writes to the settings and the
    // database bring the key's file back too.
    const Secrets secrets(state);
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"a setting", [&] { state.GetSettings().Set("key", "value"); }},
        {"a table", [&] { state.GetDatabase().Execute("CREATE TABLE IF NOT EXISTS t (n)"); }},
        {"a row", [&] { state.GetDatabase().Execute("INSERT INTO t VALUES (1)"); }},
    };
    for (const auto& [name, write] : writes) {
      SCOPED_TRACE(name);
      fs::remove(file);
      write();
      EXPECT_TRUE(writtenBack());
    }
    fs::remove(file);
    WriteOwnFile(file, std::string(key.size(), 'k'));
    EXPECT_THAT(RefusalOf([&] { state.GetSettings().Set("key", "other"); }),
                testing::HasSubstr(file.string() + " holds another key"));
    // The refused write left the old value, so the key's file is looked at before the change is
    // kept.
    EXPECT_EQ(state.GetSettings().Get("key"), "value");
    // Takes the foreign file away, so that the path is free for the key when the objects end.
    fs::remove(file);
    state.GetDatabase().Execute("SELECT count(*) FROM t");
    EXPECT_FALSE(fs::exists(file));  // Only a write brings it back.
  }
  EXPECT_TRUE(writtenBack());  // When they are gone.

  // A folder on trial writes nothing, the key's file neither.
  {
    StateFolder start(folder.Path(), StateFolder::Use::kStart);
    const Secrets secrets(start);
    fs::remove(file);
    EXPECT_ERROR(start.GetSettings().Set("key", "held"), Common::kOperationFailed);
    EXPECT_FALSE(fs::exists(file));
  }
  // The end of a trial writes nothing either, although the file was taken while the secrets were
  // open; the test puts the key back itself.
  EXPECT_FALSE(fs::exists(file));
  WriteOwnFile(file, key);
  StateFolder state(folder.Path());
  EXPECT_EQ(Secrets(state).Get("kept"), "open sesame");
}

// The type, mode and content of what is at the path, or of what a link there says.
std::string Snapshot(const fs::path& path) {
  // Looks at the entry itself, so a link to a file with the same bytes gives another snapshot than
  // the file.
  const fs::file_status status = fs::symlink_status(path);
  std::string shown = std::to_string(static_cast<int>(status.type())) + ' ' +
                      std::to_string(static_cast<int>(status.permissions())) + ' ';
  if (fs::is_regular_file(status)) shown += Testing::ReadFile(path);
  if (fs::is_symlink(status)) shown += fs::read_symlink(path).string();
  return shown;
}

// Every row of the secrets and the settings, byte for byte.
std::vector<std::string> StoredRows(StateFolder& state) {
  std::vector<std::string> rows;
  // The boxes are bytes, so they are shown in hex to make text of them. Ordering by the one column
  // makes two lists comparable whatever order the rows are stored in.
  state.GetDatabase().Execute(
      "SELECT 'secret ' || name || ' ' || hex(box) FROM secrets UNION ALL "
      "SELECT 'setting ' || key || '=' || value FROM settings ORDER BY 1",
      {}, [&rows](const Database::Row& row) { rows.emplace_back(row.Text(0)); });
  return rows;
}

// Whatever is found in place of the key's file, each refused write leaves the state file and the
// found file as they were, and the key in one copy of its own that the lines name, also at the
// end and at the next start; following them brings every secret back.
TEST(Secrets, AKeyFileFoundWrongLeavesTheKeyInACopyThatBringsTheSecretsBack) {
  using Spoil = std::function<void(const fs::path&)>;
  const auto holding = [](const std::string& content) {
    return [content](const fs::path& file) {
      // Removing first makes it a new file, and not new content in the one that the host wrote.
      fs::remove(file);
      WriteOwnFile(file, content);
    };
  };
  const std::pair<const char*, Spoil> cases[] = {
      {"another key", holding(std::string(32, 'k'))},
      {"an empty file", holding("")},
      {"16 bytes", holding(std::string(16, 'k'))},
      {"a folder",
       [](const fs::path& file) {
         fs::remove(file);
         fs::create_directory(file);
       }},
      {"a link to the key",
       [](const fs::path& file) {
         fs::rename(file, file.string() + ".real");
         fs::create_symlink(file.filename().string() + ".real", file);
       }},
      {"the key, open to its group",
       [](const fs::path& file) {
         fs::permissions(file, fs::perms::group_read, fs::perm_options::add);
       }},
  };
  for (const auto& [name, spoil] : cases) {
    // The key must survive both ways: when a write runs into the wrong file, and when nothing is
    // written and only the end finds it.
    for (const bool written : {true, false}) {
      SCOPED_TRACE(std::string(name) + (written ? ", then written" : ", then the end"));
      const FolderWithASecret sealed;
      const auto& [folder, file, key] = sealed;
      // Left by a host of another key; first by name, and never the one named.
      const fs::path stale = folder / "secrets.key.kept-0000000000000000";
      WriteOwnFile(stale, std::string(key.size(), 'o'));
      std::string found;
      fs::path kept;
      {
        StateFolder state(folder.Path());
        Secrets secrets(state);
        // Spoilt only after the secrets were opened with the right key, so the host still has the
        // key that the file no longer gives.
        spoil(file);
        found = Snapshot(file);
        const std::vector<std::string> before = StoredRows(state);
        const std::pair<const char*, std::function<void()>> writes[] = {
            {"set", [&] { secrets.Set("second", "2"); }},
            {"erase", [&] { secrets.Erase("kept"); }},
            {"a setting", [&] { state.GetSettings().Set("key", "value"); }},
            {"the copy taken",
             [&] {
               // Runs last, as it needs the copy that the writes before it made. With `kept`
               // cleared, the name in the next refusal is taken as the new one, so a removed copy
               // must be made again.
               fs::remove(kept);
               kept.clear();
               secrets.Set("second", "2");
             }},
        };
        for (const auto& [what, write] : writes) {
          if (!written) break;
          SCOPED_TRACE(what);
          const std::string line = RefusalOf(write);
          const fs::path named = KeptCopyIn(line, file, "the host keeps the key of the secrets");
          ASSERT_FALSE(named.empty()) << line;
          // The first refusal sets the name; the later ones must give the same, or every refused
          // write would leave one more copy.
          if (kept.empty()) kept = named;
          EXPECT_EQ(named, kept);
          EXPECT_EQ(StoredRows(state), before);
          EXPECT_EQ(Snapshot(file), found);
        }
      }
      if (!written) {
        ASSERT_EQ(KeptCopies(folder.Path()).size(), 2U);
        // The copies are sorted and the stale one has only zeros in its name, so the last of the
        // two is the one just made.
        kept = KeptCopies(folder.Path()).back();
      }
      // Exactly two: the stale copy is left alone, and all the refusals together made one.
      EXPECT_EQ(KeptCopies(folder.Path()), (std::vector<fs::path>{stale, kept}));
      EXPECT_EQ(Testing::ReadFile(kept), key);
      EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(Snapshot(file), found);

      const auto refusal = [&] {
        return RefusalOf([&] {
          StateFolder start(folder.Path(), StateFolder::Use::kStart);
          const Secrets secrets(start);
        });
      };
      // The wrong file is still in place here, so KeptCopyIn demands that the line says to move it
      // aside. Further down, where the file is missing, it demands that the line does not.
      const std::string asFound = refusal();
      EXPECT_EQ(KeptCopyIn(asFound, file, "a host kept the key that they are sealed with"), kept)
          << asFound;
      EXPECT_EQ(Snapshot(file), found);
      fs::rename(file, folder / "aside");
      const std::string missing = refusal();
      EXPECT_THAT(missing, testing::StartsWith(file.string() + ", the key of the secrets in the "
                                                               "state file, is missing; "));
      EXPECT_EQ(KeptCopyIn(missing, file, "a host kept the key that they are sealed with"), kept)
          << missing;

      // Does what the line says to do, with the wrong file already moved aside.
      fs::rename(kept, file);
      StateFolder state(folder.Path());
      const Secrets secrets(state);
      EXPECT_EQ(secrets.Get("kept"), "open sesame");
      // Neither the refused secret nor the refused setting turns up later, which shows that the
      // refused writes left nothing behind.
      EXPECT_EQ(secrets.Get("second"), std::nullopt);
      EXPECT_EQ(state.GetSettings().Get("key"), std::nullopt);
      EXPECT_EQ(Snapshot(folder / "aside"), found);
    }
  }
}

// Another process takes the key's file again as soon as it is written back.
TEST(Secrets, AKeyFileThatVanishesAsItIsWrittenBackIsSaidSoAndTheKeyKept) {
  const FolderWithASecret sealed;
  const auto& [folder, file, key] = sealed;
  StateFolder state(folder.Path());
  Secrets secrets(state);
  struct Taker {
    explicit Taker(const fs::path& taken) {
      // The sink is called with the line that reports the writing back, thus when the file is
      // there but the write is not yet done. Removing it at that moment makes it vanish before the
      // host relies on it. The path is captured by value, so the sink does not depend on the
      // argument.
      SetLogSink([taken](int, std::string_view line) {
        if (line.find("was missing; the host wrote back") != std::string_view::npos)
          fs::remove(taken);
      });
    }
    ~Taker() { SetLogSink({}); }
  };
  std::string line;
  {
    // Lives only for this one write. At the end of the block the sink is reset, so nothing logged
    // later can take the file.
    const Taker taker(file);
    fs::remove(file);
    line = RefusalOf([&] { secrets.Set("second", "2"); });
  }
  EXPECT_THAT(line, testing::StartsWith(file.string() + " vanished as the host wrote it back; "));
  const fs::path kept = KeptCopyIn(line, file, "the host keeps the key of the secrets");
  ASSERT_FALSE(kept.empty()) << line;
  EXPECT_EQ(Testing::ReadFile(kept), key);
  // The write was refused as a whole: a secret must not be stored when the file of its key is gone
  // again.
  EXPECT_EQ(secrets.Get("second"), std::nullopt);
}

// MakeKey tells whether it made a key. Called again, by the same object or by a new one on the
// same state, it must return false and leave the key as it is, or the secrets sealed with it would
// be lost.
TEST(Secrets, MakeKeyMakesAMissingKeyOnly) {
  const Testing::TempDir folder;
  StateFolder state(folder.Path());
  {
    Secrets secrets(state);
    EXPECT_TRUE(secrets.MakeKey());
    EXPECT_FALSE(secrets.MakeKey());
    secrets.Set("kept", "open sesame");
  }
  const std::string key = Testing::ReadFile(folder / "secrets.key");
  Secrets secrets(state);
  EXPECT_FALSE(secrets.MakeKey());
  EXPECT_EQ(Testing::ReadFile(folder / "secrets.key"), key);
  EXPECT_EQ(secrets.Get("kept"), "open sesame");
}

}  // namespace
}  // namespace Host
