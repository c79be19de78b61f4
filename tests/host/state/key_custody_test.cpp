#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "common/errors.h"
#include "common/system/file_descriptor.h"
#include "host/state/file_calls.h"
#include "host/state/secrets.h"
#include "host/state/state_folder.h"
#include "tests/host/state/accounts.h"
#include "tests/host/state/secrets_fixture.h"
#include "tests/support/acl.h"
#include "tests/support/capture.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"

namespace Host {
namespace {

// As a full disk: what takes space fails, what only names a file does not.
int FullDisk(FileCall call, const fs::path&) { return call == FileCall::kWrite ? ENOSPC : 0; }

// A draft is the key's file name and six characters.
const std::regex kDraft(R"(.*\.key(\.spare|\.kept-[0-9a-f]{16}|\.served)?\.[A-Za-z0-9]{6})");

// The errors with which a call of that kind fails as the system's would: a full disk, a failing
// one, and for the making of a file or a folder a full quota and a file system remounted read-only.
std::vector<int> ErrorsOf(FileCall call) {
  if (call == FileCall::kMake) return {ENOSPC, EIO, EDQUOT, EROFS};
  return {ENOSPC, EIO};
}

bool MayFail(FileCall call, int error) { return std::ranges::count(ErrorsOf(call), error) != 0; }

// Each key reaches its path only once it is written and synced, and the folder is synced after,
// so that no crash leaves a path with half a key, or a key that the folder does not name.
TEST(KeyFiles, AreSyncedBeforeTheyTakeTheirPathAndTheFolderAfter) {
  const Testing::TempDir folder;
  const fs::path file = folder / "token.key";
  const SecretKey key{1, 2, 3};
  for (const Existing existing : {Existing::kKeep, Existing::kReplace}) {
    SCOPED_TRACE(existing == Existing::kKeep ? "kept" : "replaced");
    const std::vector<Call> calls = CallsOf([&] { WriteKey(file, key, existing); });
    ASSERT_EQ(calls.size(), 6U);
    const fs::path draft = calls[1].path;
    EXPECT_TRUE(std::regex_match(draft.string(), kDraft)) << draft;
    const FileCall place = existing == Existing::kKeep ? FileCall::kLink : FileCall::kRename;
    EXPECT_EQ(calls, (std::vector<Call>{{FileCall::kMake, file.string() + ".XXXXXX"},
                                        {FileCall::kWrite, draft},
                                        {FileCall::kSync, draft},
                                        {place, file},
                                        {FileCall::kOpen, folder.Path()},
                                        {FileCall::kSync, folder.Path()}}));

    // A failure at any of them is the key's; none before the path is taken leaves a file.
    for (std::size_t failing = 0; failing < calls.size(); ++failing) {
      for (const int error : ErrorsOf(calls[failing].call)) {
        SCOPED_TRACE(testing::PrintToString(calls[failing]) + ": " + std::strerror(error));
        fs::remove(file);
        std::size_t count = 0;
        const ScopedFaults fault(
            [&](FileCall, const fs::path&) { return count++ == failing ? error : 0; });
        EXPECT_THAT(RefusalOf([&] { WriteKey(file, key, existing); }),
                    testing::HasSubstr(std::strerror(error)));
        EXPECT_EQ(fs::exists(file), failing >= 4);
        for (const fs::path& entry : fs::directory_iterator(folder.Path())) {
          EXPECT_FALSE(std::regex_match(entry.string(), kDraft)) << entry;
        }
      }
    }
  }
}

// A key that moves takes no space: its file gets the new name and loses the old one, so that no
// second name of it is left to go with the file when either is written over in place, and the
// folder is synced, so that a crash after the move leaves it where it went.
TEST(KeyFiles, AMoveLeavesOneNameOfTheKeyAndSyncsTheFolder) {
  const Testing::TempDir folder;
  const fs::path from = folder / "secrets.key.spare";
  const fs::path to = folder / "secrets.key";
  const SecretKey key{4, 5, 6};
  const std::string bytes(key.begin(), key.end());
  WriteKey(from, key);
  const std::vector<Call> calls = CallsOf([&] { MoveKey(from, to); });
  EXPECT_EQ(calls, (std::vector<Call>{{FileCall::kLink, to},
                                      {FileCall::kOpen, folder.Path()},
                                      {FileCall::kSync, folder.Path()}}));
  EXPECT_FALSE(fs::exists(from));
  EXPECT_EQ(fs::hard_link_count(to), 1U);
  EXPECT_EQ(Testing::ReadFile(to), bytes);

  // Where the link fails, the key stays where it was; after it, the key has moved.
  for (std::size_t failing = 0; failing < calls.size(); ++failing) {
    for (const int error : ErrorsOf(calls[failing].call)) {
      SCOPED_TRACE(testing::PrintToString(calls[failing]) + ": " + std::strerror(error));
      fs::remove(to);
      WriteKey(from, key);
      std::size_t count = 0;
      const ScopedFaults fault(
          [&](FileCall, const fs::path&) { return count++ == failing ? error : 0; });
      EXPECT_THAT(RefusalOf([&] { MoveKey(from, to); }), testing::HasSubstr(std::strerror(error)));
      EXPECT_EQ(Testing::ReadFile(failing == 0 ? from : to), bytes);
      EXPECT_NE(fs::exists(from), failing > 0);
    }
  }
}

// Puts the bytes over the start of the file, which stays the same file.
void WriteOver(const fs::path& file, std::string_view bytes) {
  const Common::FileDescriptor opened(open(file.c_str(), O_WRONLY));
  ASSERT_TRUE(opened);
  ASSERT_EQ(pwrite(opened.Get(), bytes.data(), bytes.size(), 0), std::ssize(bytes));
}

// A folder as a host holds it once it has started, and the start's refusal, if any.
struct Started {
  explicit Started(const fs::path& folder) : state(folder, StateFolder::Use::kStart) {
    secrets.emplace(state);
    state.AllowWrites();
    secrets->MakeKey();
    state.Keep();
  }

  StateFolder state;
  std::optional<Secrets> secrets;
};

// The refusal of a start, or empty.
std::string StartRefusal(const fs::path& folder) {
  return RefusalOf([&] {
    StateFolder start(folder, StateFolder::Use::kStart);
    const Secrets secrets(start);
  });
}

// On a full disk, where the key's file cannot be written, the key is still kept: the spare that the
// host wrote when it loaded the key takes the place that is needed, without space.
TEST(Secrets, OnAFullDiskAKeyFileReplacedWrittenOverOrRemovedLosesNoSecret) {
  const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
      {"replaced by another key",
       [](const fs::path& file) {
         fs::remove(file);
         WriteOwnFile(file, std::string(32, 'k'));
       }},
      {"written over in place",
       [](const fs::path& file) { WriteOver(file, std::string(32, 'k')); }},
      {"removed", [](const fs::path& file) { fs::remove(file); }},
  };
  for (const auto& [name, spoil] : cases) {
    for (const bool written : {true, false}) {
      SCOPED_TRACE(std::string(name) + (written ? ", then a write" : ", then the stop"));
      const FolderWithASecret sealed;
      const auto& [folder, file, key] = sealed;
      const bool removed = std::string_view(name) == "removed";
      fs::remove(file.string() + ".spare");  // The start makes its own.
      {
        Started host(folder.Path());
        const ScopedFaults full(FullDisk);
        spoil(file);
        if (written) {
          const std::string line = RefusalOf([&] { host.state.GetSettings().Set("key", "value"); });
          if (removed) {
            EXPECT_THAT(line, testing::HasSubstr("database or disk is full"));
          } else {
            EXPECT_FALSE(KeptCopyIn(line, file, "the host keeps the key of the secrets").empty())
                << line;
          }
        }
        EXPECT_EQ(host.secrets->KeepForStop(), "");
      }
      EXPECT_EQ(KeptCopies(folder.Path()).size(), removed ? 0U : 1U);
      if (removed) {
        EXPECT_EQ(Testing::ReadFile(file), key);
      } else {
        const std::string line = StartRefusal(folder.Path());
        const fs::path kept =
            KeptCopyIn(line, file, "a host kept the key that they are sealed with");
        ASSERT_FALSE(kept.empty()) << line;
        fs::rename(file, folder / "aside");
        fs::rename(kept, file);
      }
      StateFolder state(folder.Path());
      EXPECT_EQ(Secrets(state).Get("kept"), "open sesame");
    }
  }
}

// Where not even the spare can keep it, the stop says what it could not write and what to free,
// until it can; while the spare holds the key, though it cannot be moved, the stop loses nothing.
TEST(Secrets, AStopThatWouldLeaveTheKeyInNoFileSaysWhatToFree) {
  const FolderWithASecret sealed;
  const auto& [folder, file, key] = sealed;
  Started host(folder.Path());
  const fs::path spare = file.string() + ".spare";
  ASSERT_EQ(Testing::ReadFile(spare), key);
  {
    const ScopedFaults fullAndUnlinkable([](FileCall call, const fs::path& path) {
      return call == FileCall::kLink ? EIO : FullDisk(call, path);
    });
    WriteOver(file, std::string(32, 'k'));
    EXPECT_EQ(host.secrets->KeepForStop(), "");
    EXPECT_EQ(Testing::ReadFile(spare), key);
    fs::remove(spare);
    const std::string line = host.secrets->KeepForStop();
    EXPECT_THAT(line, testing::HasSubstr(": No space left on device; no file holds the key of the "
                                         "secrets, so a stop now would lose them: free space on "
                                         "the file system of " +
                                         folder.Path().string()));
    EXPECT_NE(host.secrets->KeepForStop(), "");  // As often as it is asked.
    EXPECT_EQ(KeptCopies(folder.Path()), std::vector<fs::path>{});
  }
  EXPECT_EQ(host.secrets->KeepForStop(), "");
  ASSERT_EQ(KeptCopies(folder.Path()).size(), 1U);
  EXPECT_EQ(Testing::ReadFile(KeptCopies(folder.Path())[0]), key);
}

// The spare is a file of its own, which survives the key's written over in place, and a start that
// finds only the spare holding the key names it. A spare that is another name of the key's file, as
// a crash between the link and the unlink of a move leaves it, is none: the start makes its own.
TEST(Secrets, TheSpareIsAFileOfItsOwnThatAStartNames) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "a spare linked to the key's file" : "no spare");
    const FolderWithASecret sealed;
    const auto& [folder, file, key] = sealed;
    const fs::path spare = file.string() + ".spare";
    fs::remove(spare);
    if (linked) fs::create_hard_link(file, spare);
    { const Started host(folder.Path()); }
    EXPECT_EQ(Testing::ReadFile(spare), key);
    EXPECT_EQ(fs::hard_link_count(spare), 1U);
    WriteOver(file, std::string(32, 'k'));  // While no host runs.
    EXPECT_EQ(Testing::ReadFile(spare), key);
    const std::string line = StartRefusal(folder.Path());
    EXPECT_THAT(line,
                testing::HasSubstr("; a host kept the key that they are sealed with in " +
                                   spare.string() + ": move " + file.string() +
                                   " aside, then run: mv " + spare.string() + ' ' + file.string()));
    fs::rename(spare, file);
    StateFolder state(folder.Path());
    EXPECT_EQ(Secrets(state).Get("kept"), "open sesame");
  }
}

// The spare is made again where it is gone at the next write, and after it is moved where the key
// must go; each file that holds the key is a file of its own.
TEST(Secrets, TheSpareIsMadeAgainAtTheNextWriteAndAfterItIsMoved) {
  const std::pair<const char*, std::vector<std::string_view>> cases[] = {
      {"the spare removed", {".spare"}},
      {"the key's file removed", {""}},
      {"both removed", {"", ".spare"}},
  };
  for (const auto& [name, removed] : cases) {
    SCOPED_TRACE(name);
    const FolderWithASecret sealed;
    const auto& [folder, file, key] = sealed;
    const fs::path spare = file.string() + ".spare";
    Started host(folder.Path());
    for (const std::string_view suffix : removed) fs::remove(file.string() + std::string(suffix));
    host.state.GetSettings().Set("key", "value");
    for (const fs::path& holder : {file, spare}) {
      EXPECT_EQ(Testing::ReadFile(holder), key) << holder;
      EXPECT_EQ(fs::hard_link_count(holder), 1U) << holder;
    }
  }
}

// A spare that cannot be written is warned of once, until it is made; the next that cannot be is
// warned of again.
TEST(Secrets, ASpareThatCannotBeWrittenIsWarnedOfOnceUntilItIsMade) {
  const FolderWithASecret sealed;
  const auto& [folder, file, key] = sealed;
  const fs::path spare = file.string() + ".spare";
  Started host(folder.Path());
  const Testing::LogCapture log(Common::kLogWarning);
  const auto warnings = [&log] {
    const std::string text = log.Text();
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find("holds no spare copy", at)) != std::string::npos;
         ++at) {
      ++count;
    }
    return count;
  };
  for (std::size_t round = 1; round <= 2; ++round) {
    fs::remove(spare);
    {
      const ScopedFaults quota([&spare](FileCall call, const fs::path& path) {
        return call == FileCall::kMake && path.string().starts_with(spare.string()) ? EDQUOT : 0;
      });
      for (int write = 0; write < 3; ++write) {
        host.state.GetSettings().Set("key", std::to_string(write));
      }
    }
    EXPECT_EQ(warnings(), round);
    EXPECT_FALSE(fs::exists(spare));
    host.state.GetSettings().Set("key", "made");
    EXPECT_EQ(Testing::ReadFile(spare), key);
  }
}

// A default ACL put on the served folder while the host runs, which a start would refuse, passes
// into nothing that the host then makes: each file is its owner's alone, 0600, without an ACL. So
// does one that a start accepts, which names another user under a mask that lets nobody use what
// is made, for the files that SQLite makes.
TEST(Secrets, ADefaultAclPutOnTheServedFolderPassesIntoNothingThatTheHostThenMakes) {
  using Testing::AclEntry;
  const auto expectNoAcl = [](const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      EXPECT_EQ(Testing::AclsOf(entry.path()), std::vector<std::string>{}) << entry.path();
      EXPECT_EQ(entry.status().permissions(), fs::perms::owner_read | fs::perms::owner_write)
          << entry.path();
    }
  };
  const auto passOn = [](const fs::path& folder, std::uint16_t mask, std::uint16_t others) {
    return Testing::WriteAcl(folder, Testing::kDefaultAcl,
                             {{AclEntry::kOwner, Testing::kAll},
                              {AclEntry::kUser, Testing::kAll, geteuid() + 1},
                              {AclEntry::kOwningGroup, 0},
                              {AclEntry::kMask, mask},
                              {AclEntry::kOthers, others}});
  };
  const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
      {"a spare after the spare is removed", [](const fs::path&) {}},
      {"a key's file put back", [](const fs::path& file) { fs::remove(file); }},
      {"a kept copy", [](const fs::path& file) { WriteOver(file, std::string(32, 'k')); }},
  };
  for (const auto& [name, spoil] : cases) {
    SCOPED_TRACE(name);
    const FolderWithASecret sealed;
    const auto& [folder, file, key] = sealed;
    {
      Started host(folder.Path());
      if (!passOn(folder.Path(), Testing::kAll, Testing::kRead)) {
        GTEST_SKIP() << "the file system of the temporary folder keeps no ACL";
      }
      fs::remove(file.string() + ".spare");  // So that the host writes each file anew.
      spoil(file);
      (void)RefusalOf([&] { host.state.GetSettings().Set("key", "value"); });
      const std::vector<fs::path> kept = KeptCopies(folder.Path());
      EXPECT_EQ(Testing::ReadFile(kept.empty() ? file : kept[0]), key);
      EXPECT_EQ(Testing::ReadFile(file.string() + ".spare"), key);
      expectNoAcl(folder.Path());
      WriteOwnFile(file, key);
    }
    ASSERT_TRUE(passOn(folder.Path(), 0, 0));
    {
      Started host(folder.Path());
      host.state.GetSettings().Set("key", "again");
      EXPECT_TRUE(fs::exists(folder / "state.db-wal"));
      expectNoAcl(folder.Path());
    }
  }
}

// What a run acknowledged.
struct Acknowledged {
  bool secret = false;
  bool plan = false;
  bool setting = false;
};

// One run of a host as the program makes it: start, set a secret, deploy a plan, change a setting,
// stop. Each step that fails is answered as a failed request would be, and the run goes on. With
// `spoiled`, the key's file is written over in place once the host has started.
Acknowledged RunAHost(const fs::path& folder, bool spoiled) {
  Acknowledged done;
  std::optional<Started> host;
  try {
    host.emplace(folder);
    LoadOrCreateKeyFile(folder / "token.key");
  } catch (const Common::Error&) {
    return done;
  }
  if (spoiled) WriteOver(folder / kSecretsKeyFile, std::string(sizeof(SecretKey), 'k'));
  const auto step = [](bool& acknowledged, const std::function<void()>& action) {
    try {
      action();
      acknowledged = true;
    } catch (const Common::Error&) {
    }
  };
  Database& database = host->state.GetDatabase();
  step(done.secret, [&] { host->secrets->Set("password", "second"); });
  step(done.plan, [&] {
    database.Transact([&] {
      database.Execute("CREATE TABLE IF NOT EXISTS plans (id INTEGER PRIMARY KEY, body)");
      database.Execute("INSERT INTO plans VALUES (1, zeroblob(9000))");
      database.Execute("INSERT INTO plans VALUES (2, 'daily')");
    });
  });
  step(done.setting, [&] { host->state.GetSettings().Set("key", "second"); });
  // As the program does: a stop that would lose the key waits for another signal, here at once.
  (void)host->secrets->KeepForStop();
  return done;
}

// Fails with `error` the Nth of the calls of the seam that it may fail (ErrorsOf), counting from 0;
// counts those, and keeps which kinds of call were made.
class NthFails {
 public:
  NthFails(std::size_t failing, int error)
      : faults_([this, failing, error](FileCall call, const fs::path&) {
          made_.insert(call);
          if (!MayFail(call, error)) return 0;
          return count_++ == failing ? error : 0;
        }) {}

  std::size_t Count() const { return count_; }
  const std::set<FileCall>& Made() const { return made_; }

 private:
  std::size_t count_ = 0;
  std::set<FileCall> made_;
  const ScopedFaults faults_;
};

// Nothing half-made: no draft, every key whole, the state file sound.
void ExpectNothingHalfMade(const fs::path& folder) {
  if (!fs::exists(folder)) return;  // A first start that failed took back what it made.
  for (const fs::path& entry : fs::directory_iterator(folder)) {
    EXPECT_FALSE(std::regex_match(entry.string(), kDraft)) << entry;
    if (entry.string().find(".key") != std::string::npos) {
      EXPECT_EQ(fs::file_size(entry), sizeof(SecretKey)) << entry;
    }
  }
}

// What the next start opens, following the copy that its refusal names; throws where it cannot.
void ExpectTheNextStartOpens(const fs::path& folder, const Acknowledged& done, bool used) {
  const fs::path file = folder / kSecretsKeyFile;
  if (const std::string line = StartRefusal(folder); !line.empty()) {
    std::smatch named;
    ASSERT_TRUE(
        std::regex_search(line, named,
                          std::regex("a host kept the key that they are sealed with in "
                                     "(\\S+): (move \\S+ aside, then )?run: mv \\S+ \\S+$")))
        << line;
    std::error_code error;
    EXPECT_EQ(named[2].matched, fs::exists(fs::symlink_status(file, error))) << line;
    if (named[2].matched) fs::rename(file, folder.parent_path() / "aside");
    fs::rename(named[1].str(), file);
  }
  StateFolder state(folder);
  const Secrets secrets(state);
  const std::optional<std::string> before =
      used ? std::optional<std::string>("first") : std::nullopt;
  const std::optional<std::string> secret = secrets.Get("password");
  if (done.secret) {
    EXPECT_EQ(secret, "second");
  } else {
    EXPECT_THAT(secret, testing::AnyOf(before, std::optional<std::string>("second")));
  }
  std::int64_t plans = 0;
  if (state.GetDatabase().HasTable("plans")) {
    state.GetDatabase().Execute("SELECT count(*) FROM plans", {},
                                [&plans](const Database::Row& row) { plans = row.Integer(0); });
  }
  if (done.plan) {
    EXPECT_EQ(plans, 2);
  } else {
    EXPECT_THAT(plans, testing::AnyOf(0, 2));
  }
  const std::optional<std::string> setting = state.GetSettings().Get("key");
  if (done.setting) {
    EXPECT_EQ(setting, "second");
  } else {
    EXPECT_THAT(setting, testing::AnyOf(before, std::optional<std::string>("second")));
  }
  std::string check;
  state.GetDatabase().Execute("PRAGMA integrity_check", {},
                              [&check](const Database::Row& row) { check = row.Text(0); });
  EXPECT_EQ(check, "ok");
}

// As SQLite's tests of I/O errors do: the Nth call of a whole run that makes, opens, maps, writes,
// syncs, links or renames fails, for every N in turn, as on a full disk and as on a failing one;
// and the Nth that makes a file or a folder, as on a full quota and a file system remounted
// read-only.
TEST(StateFolder, AWholeRunWithAnyOneFileCallFailingLosesNothingItAcknowledged) {
  struct Case {
    const char* name;
    bool used;
    bool spoiled;
    std::size_t fewestCalls;  // So that the run is known to reach SQLite's writes, or the key's.
  };
  const Case cases[] = {{"a new folder", false, false, 20},
                        {"a used folder", true, false, 20},
                        {"a used folder whose key's file is written over", true, true, 8}};
  // All but the mapping of shared memory, which SQLite keeps in its heap for a file that one
  // connection holds alone.
  const std::set<FileCall> every = {FileCall::kWrite,  FileCall::kSync, FileCall::kLink,
                                    FileCall::kRename, FileCall::kMake, FileCall::kOpen};
  std::set<FileCall> made;
  for (const auto& [name, used, spoiled, fewestCalls] : cases) {
    for (const int error : ErrorsOf(FileCall::kMake)) {
      const bool onAnyCall = MayFail(FileCall::kWrite, error);
      std::size_t calls = 0;
      for (std::size_t failing = 0;; ++failing) {
        SCOPED_TRACE(std::string(name) + ", call " + std::to_string(failing) + " failing with " +
                     std::strerror(error));
        const Testing::TempDir top;
        const fs::path folder = top / "state";
        if (used) {
          Started host(folder);
          host.secrets->Set("password", "first");
          host.state.GetSettings().Set("key", "first");
        }
        Acknowledged done;
        {
          const NthFails fault(failing, error);
          done = RunAHost(folder, spoiled);
          calls = fault.Count();
          made.insert(fault.Made().begin(), fault.Made().end());
        }
        if (spoiled) {
          EXPECT_FALSE(done.secret || done.plan || done.setting);
        }
        ExpectNothingHalfMade(folder);
        ExpectTheNextStartOpens(folder, done, used);
        if (failing >= calls) break;  // The run made no call that failed.
      }
      EXPECT_GE(calls, onAnyCall ? fewestCalls : 2U);
    }
  }
  EXPECT_EQ(made, every);
}

}  // namespace
}  // namespace Host
