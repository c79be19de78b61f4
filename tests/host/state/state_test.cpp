#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <map>

#include <gmock/gmock.h>

#include "common/errors.h"
#include "common/text/utf8.h"
#include "host/state/secrets.h"
#include "host/state/state_folder.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"

namespace Host {
namespace {

TEST(Database, KeepsATransactionWholeOrNotAtAll) {
  const Testing::TempDir folder;
  {
    Database database(folder / "db");
    database.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, text NOT NULL, bytes NOT NULL)");
    const auto insert = [&](std::int64_t id, std::string_view text = {},
                            Database::Bytes bytes = {}) {
      database.Execute("INSERT INTO t VALUES (?, ?, ?)", {id, text, bytes});
    };
    const auto clash = [&] {
      insert(2);
      insert(1);
    };
    database.Transact([&] {
      insert(1, std::string_view("a\0'", 3), std::vector<std::uint8_t>{0, 255});
      EXPECT_ERROR(database.Transact(clash), Common::kOperationFailed);
      insert(3);
    });
    EXPECT_ERROR(database.Transact(clash), Common::kOperationFailed);
    insert(4);
  }
  std::vector<std::tuple<std::int64_t, std::string, std::size_t>> rows;
  Database(folder / "db").Execute("SELECT * FROM t", {}, [&](const Database::Row& row) {
    rows.emplace_back(row.Integer(0), row.Text(1), row.Blob(2).size());
  });
  EXPECT_EQ(rows, (decltype(rows){{1, {"a\0'", 3}, 2}, {3, "", 0}, {4, "", 0}}));
}

TEST(StateFolder, ADamagedFileIsRefusedAndLeftAlone) {
  const Testing::TempDir folder;
  const std::string garbage(200, 'x');
  Testing::WriteFile(folder / "state.db", garbage);
  Testing::WriteFile(folder / "key", "short");
  EXPECT_ERROR(StateFolder(folder.Path()), Common::kOperationFailed);
  EXPECT_ERROR(LoadOrCreateKey(folder.Path(), "key"), Common::kOperationFailed);
  EXPECT_EQ(Testing::ReadFile(folder / "state.db"), garbage);
}

TEST(StateFolder, AUsedFolderWithoutItsStateFileIsRefusedAndLeftAlone) {
  const Testing::TempDir folder;
  const auto contents = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      names.push_back(entry.path().filename().string() + ' ' +
                      (entry.is_regular_file() ? Testing::ReadFile(entry.path()) : "folder"));
    std::ranges::sort(names);
    return names;
  };
  Testing::WriteFile(folder / "state.db", "");
  { const StateFolder never(folder.Path()); }  // A folder that was never used may start empty.
  EXPECT_GT(std::filesystem::file_size(folder / "state.db"), 0U);

  for (const std::string_view log : {"", "frames"}) {
    if (!log.empty()) Testing::WriteFile(folder / "state.db-wal", log);
    std::filesystem::remove(folder / "state.db");
    for (const bool empty : {false, true}) {
      if (empty) Testing::WriteFile(folder / "state.db", "");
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
    const std::filesystem::path file = state / sign;
    if (file.filename().empty()) {
      std::filesystem::create_directories(file);
    } else {
      Testing::WriteFile(file, "frames");
    }
    EXPECT_ERROR(StateFolder(state), Common::kOperationFailed) << sign;
    EXPECT_FALSE(std::filesystem::exists(state / "state.db")) << sign;
  }
  // `zqm-host token` makes the token key before any host has run.
  LoadOrCreateKey(folder / "token", "token.key");
  EXPECT_FALSE(StateFolder(folder / "token").WasUsed());
}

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
  EXPECT_EQ(list(folder.Path()), std::vector<std::string>{});

  const fs::path state = folder / "state";
  LoadOrCreateKey(state, "token.key");
  fs::create_directory(state / "management");
  Testing::WriteFile(state / "state.db", "");
  for (const bool keep : {false, true}) {
    {
      StateFolder start(state, StateFolder::Use::kStart);
      EXPECT_FALSE(start.WasUsed());
      start.GetSettings().Set("key", "value");
      Secrets(start).Set("name", "secret");
      if (keep) start.Keep();
    }
    if (!keep) {
      EXPECT_EQ(list(state), (std::vector<std::string>{"management", "state.db", "token.key"}));
      EXPECT_EQ(fs::file_size(state / "state.db"), 0U);
    }
  }
  EXPECT_TRUE(StateFolder(state).WasUsed());
  EXPECT_EQ(StateFolder(state).GetSettings().Get("key"), "value");
}

TEST(StateFolder, AUsedFolderOnTrialWritesNothingUntilItIsAllowed) {
  const Testing::TempDir folder;
  {
    StateFolder state(folder.Path());
    state.GetSettings().Set("key", "value");
    Secrets(state).Set("name", "secret");
  }
  const auto contents = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
      files[entry.path().string()] = entry.is_regular_file() ? Testing::ReadFile(entry.path()) : "";
    return files;
  };
  const auto before = contents();
  {
    StateFolder state(folder.Path(), StateFolder::Use::kStart);
    EXPECT_EQ(state.GetSettings().Get("key"), "value");
    EXPECT_ERROR(state.GetSettings().Set("key", "other"), Common::kOperationFailed);
    EXPECT_EQ(Secrets(state).Get("name"), "secret");
  }
  EXPECT_EQ(contents(), before);
  {
    StateFolder state(folder.Path(), StateFolder::Use::kStart);
    state.AllowWrites();
    state.GetSettings().Set("key", "other");
  }
  EXPECT_EQ(StateFolder(folder.Path()).GetSettings().Get("key"), "other");
}

TEST(StateFolder, FoldersAndKeysAreTheirOwnersAloneWhateverTheUmask) {
  namespace fs = std::filesystem;
  const Testing::TempDir folder;
  const mode_t umask = ::umask(0);
  for (const char* made : {"host", "token"}) {
    const fs::path state = folder / made / "state";
    if (std::string_view(made) == "host") {
      StateFolder(state).Keep();
    } else {
      LoadOrCreateKey(state, "token.key");
    }
    LoadOrCreateKey(state, "key");
    for (const fs::path& path : fs::recursive_directory_iterator(state)) {
      const auto mode = fs::status(path).permissions() & fs::perms::all;
      EXPECT_EQ(mode, fs::is_directory(path) ? fs::perms::owner_all
                                             : fs::perms::owner_read | fs::perms::owner_write)
          << path;
    }
    EXPECT_EQ(fs::status(state).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  ::umask(umask);
}

TEST(StateFolder, AFolderOrKeyThatAnotherUserMayChangeIsRefused) {
  namespace fs = std::filesystem;
  const Testing::TempDir folder;
  const fs::path state = folder / "state";
  const fs::path key = state / "token.key";
  LoadOrCreateKey(state, "token.key");
  const auto expectRefused = [](const std::function<void()>& use, const char* reason) {
    try {
      use();
      ADD_FAILURE() << "accepted, but it " << reason;
    } catch (const Common::Error& error) {
      EXPECT_THAT(Common::ConvertToUtf8(error.GetText()), testing::HasSubstr(reason));
    }
  };
  const auto folderRefused = [&](const char* reason) {
    expectRefused([&] { StateFolder{state}; }, reason);
    expectRefused([&] { LoadOrCreateKey(state, "token.key"); }, reason);
  };
  const auto keyRefused = [&](const char* reason) {
    expectRefused([&] { LoadOrCreateKey(state, "token.key"); }, reason);
  };
  for (const auto mode : {fs::perms::group_write, fs::perms::others_write}) {
    fs::permissions(state, mode, fs::perm_options::add);
    folderRefused("may be written by its group or by others; run: chmod 700 ");
    fs::permissions(state, mode, fs::perm_options::remove);
  }
  for (const auto mode : {fs::perms::group_write, fs::perms::others_write, fs::perms::group_read,
                          fs::perms::others_read, fs::perms::others_exec}) {
    fs::permissions(key, mode, fs::perm_options::add);
    keyRefused("may be read or written by its group or by others; run: chmod 600 ");
    fs::permissions(key, mode, fs::perm_options::remove);
  }
  fs::permissions(key, fs::perms::owner_read);
  StateFolder{state};
  LoadOrCreateKey(state, "token.key");

  // Others could take the folder away from a parent that they may write, unless it is sticky.
  const fs::path parent = folder / "parent";
  fs::create_directory(parent);
  fs::permissions(parent, fs::perms::all);
  expectRefused([&] { StateFolder{parent / "state"}; }, "which another user may change");
  expectRefused([&] { LoadOrCreateKey(parent / "state", "token.key"); },
                "which another user may change");
  fs::permissions(parent, fs::perms::sticky_bit, fs::perm_options::add);
  StateFolder{parent / "state"};

  // Only the superuser can give a file away; anybody else meets a folder that root owns.
  constexpr char kForeign[] = "is not owned by the running user";
  if (geteuid() != 0) {
    expectRefused([] { LoadOrCreateKey("/", "token.key"); }, kForeign);
    return;
  }
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chown(key.c_str(), kNobody, getegid()), 0);
  keyRefused(kForeign);
  ASSERT_EQ(chown(key.c_str(), 0, getegid()), 0);
  ASSERT_EQ(chown(state.c_str(), kNobody, getegid()), 0);
  folderRefused(kForeign);
  ASSERT_EQ(chown(state.c_str(), 0, getegid()), 0);
  fs::permissions(parent, fs::perms::owner_all);
  ASSERT_EQ(chown(parent.c_str(), kNobody, getegid()), 0);
  expectRefused([&] { StateFolder{parent / "state"}; }, "which another user may change");
  fs::permissions(parent, fs::perms::sticky_bit, fs::perm_options::add);
  StateFolder{parent / "state"};
}

TEST(StateFolder, RacingMakersGetTheSameKey) {
  const Testing::TempDir folder;
  std::vector<std::future<SecretKey>> keys(8);
  for (auto& key : keys)
    key = std::async(std::launch::async, LoadOrCreateKey, folder / "new", "key");
  for (auto& key : keys) EXPECT_EQ(key.get(), LoadOrCreateKey(folder / "new", "key"));
  EXPECT_NE(LoadOrCreateKey(folder / "new", "other"), LoadOrCreateKey(folder / "new", "key"));
}

TEST(Secrets, AreUnreadableOnDiskAndBoundToTheirNames) {
  const Testing::TempDir folder;
  {
    StateFolder state(folder.Path());
    Secrets secrets(state);
    secrets.Set("empty", "");
    for (const char* name : {"kept", "moved", "cut", "erased"}) secrets.Set(name, "open sesame");
    secrets.Erase("erased");
    state.GetDatabase().Execute("UPDATE secrets SET name = 'elsewhere' WHERE name = 'moved'");
    state.GetDatabase().Execute("UPDATE secrets SET box = substr(box, 1, 5) WHERE name = 'cut'");
  }
  EXPECT_THAT(Testing::ReadFile(folder / "state.db"), testing::Not(testing::HasSubstr("sesame")));

  StateFolder state(folder.Path());
  const Secrets secrets(state);
  EXPECT_EQ(secrets.Get("kept"), "open sesame");
  EXPECT_EQ(secrets.Get("empty"), "");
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
  {
    StateFolder state(folder.Path());
    Secrets(state).Set("kept", "open sesame");
  }
  const std::string key = Testing::ReadFile(folder / "secrets.key");
  std::filesystem::remove(folder / "secrets.key");
  EXPECT_ERROR(open(), Common::kOperationFailed);
  EXPECT_FALSE(std::filesystem::exists(folder / "secrets.key"));

  const std::string foreign(key.size(), 'k');
  Testing::WriteFile(folder / "secrets.key", foreign);
  std::filesystem::permissions(folder / "secrets.key", std::filesystem::perms::owner_read);
  EXPECT_ERROR(open(), Common::kOperationFailed);
  EXPECT_EQ(Testing::ReadFile(folder / "secrets.key"), foreign);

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
  EXPECT_FALSE(std::filesystem::exists(folder / "secrets.key"));
  {
    StateFolder state(folder.Path());
    Secrets(state).Set("kept", "new");
  }
  EXPECT_EQ(open(), "new");
  EXPECT_NE(Testing::ReadFile(folder / "secrets.key"), key);
}

}  // namespace
}  // namespace Host
