/*
 * The tests put the writing of key files under strain from other handles, threads and processes,
 * from kills, and from files that are damaged or cannot be written. A held key gathers its changes
 * in memory and, on Flush or when its last handle goes, merges them into the file as it is by
 * then. Put opens, writes and releases within one call, so it plays the other writer. Checks that
 * need a process of their own run through Spawn, and the parent learns from Wait whether they
 * held.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "file/errors.h"
#include "tests/registry/fixture.h"
#include "tests/support/acl.h"

namespace Common::Registry {
namespace {

namespace fs = std::filesystem;

// Runs the checks in a new process, whose exit status tells whether they held.
template <typename Checks>
pid_t Spawn(Checks checks) {
  // Output still buffered at the fork would be copied into the child and printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child != 0) return child;
  // An exception must not leave this call, or the child would go on running the parent's test.
  EXPECT_NO_THROW(checks());
  std::fflush(nullptr);
  // Ends the child without exit handlers or destructors of static objects, which belong to the
  // parent. This also skips the flush of stdio, hence the one above.
  _exit(testing::Test::HasFailure() ? 1 : 0);
}

int Wait(pid_t child) {
  // The start value differs from 0, so a waitpid that fails is not taken for a child that
  // succeeded. A killed child gives a nonzero status too.
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}

template <typename Work>
void InThreads(int count, Work work) {
  // The destructor of jthread joins, so the function returns only after all threads have ended,
  // and work may refer to locals of the caller.
  std::vector<std::jthread> threads;
  for (int i = 0; i < count; ++i) threads.emplace_back(work, std::to_string(i));
}

TEST(WriteBack, MergesWithOtherWriters) {
  for (const char* name : {"both", "ours", "theirs", "weDelete", "theyDelete"}) {
    ASSERT_SUCCESS(Put("K\\S", name, 0u));
  }
  auto key = Hold("K\\S");
  // These changes stay in the held key while the calls below change the file beneath it, so both
  // sides have something to merge.
  for (const char* name : {"both", "ours", "theyDelete", "weAdd"}) Set(*key, name, 1u);
  ASSERT_SUCCESS(key->DeleteValue(u"weDelete"));
  for (const char* name : {"both", "theirs", "weDelete", "theyAdd"}) {
    ASSERT_SUCCESS(Put("K\\S", name, 2u));
  }
  ASSERT_SUCCESS(DeleteValue(HKEY_LOCAL_MACHINE, Path("K\\S").c_str(), u"theyDelete"));
  // Releasing the key merges. A value changed on both sides takes the one from the key written
  // last, so "both" ends as 1, and a value the key did not change keeps the 2 from the file. A
  // deletion wins on either side, even over a change made by the other.
  key.reset();

  std::unique_ptr<RegKey::ValueIterator> values;
  ASSERT_SUCCESS(OpenValueIterator(HKEY_LOCAL_MACHINE, Path("K\\S").c_str(), values));
  EXPECT_EQ(List(values), (Names{"both", "ours", "theirs", "theyAdd", "weAdd"}));
  EXPECT_EQ(Get("K\\S", "both"), Data(1u));
  EXPECT_EQ(Get("K\\S", "ours"), Data(1u));
  EXPECT_EQ(Get("K\\S", "theirs"), Data(2u));
}

TEST(WriteBack, ProcessesAndThreadsLoseNothing) {
  // With two files the kernel reports deadlocks that are none.
  std::vector<pid_t> children;
  for (const std::string process : {"a", "b", "c"}) {
    children.push_back(Spawn([&] {
      InThreads(4, [&](const std::string& thread) {
        for (unsigned i = 0; i < 10; ++i) {
          const std::string name = process + thread + std::to_string(i);
          // Threads 0 and 1 use K, 2 and 3 use L. Three processes with two such threads and ten
          // values each make 60 values per key. Record locks belong to a process, so threads of
          // two processes waiting crosswise for K and L look like a deadlock to the kernel.
          const char* const key = thread < "2" ? "K" : "L";
          EXPECT_SUCCESS(Put(key, name, i));
          EXPECT_EQ(Get(key, name), Data(i));
        }
      });
    }));
  }
  for (const pid_t child : children) EXPECT_EQ(Wait(child), 0);
  for (const char* key : {"K", "L"}) EXPECT_EQ(List(Hold(key)->GetValueIterator()).size(), 60u);
}

TEST(WriteBack, ThreadsShareOneTree) {
  auto key = Hold("K");
  InThreads(4, [&](const std::string& thread) {
    std::unique_ptr<RegKey> own;
    ASSERT_SUCCESS(key->CreateSubkey(ToUtf16String(thread).c_str(), own));
    for (unsigned i = 0; i < 100; ++i) {
      Set(*own, "v", i);
      // Each thread adds and removes values of the shared key while the others flush and list the
      // same tree. A lost change would leave a "drop" value behind or a "keep" value missing.
      Set(*key, "drop" + thread, i);
      Set(*key, "keep" + thread, i);
      EXPECT_SUCCESS(key->DeleteValue(ToUtf16String("drop" + thread).c_str()));
      if (i % 25 == 0) {
        EXPECT_SUCCESS(own->Flush());
      }
      List(key->GetKeyIterator());
    }
  });
  key.reset();
  EXPECT_EQ(List(Hold("K")->GetValueIterator()), (Names{"keep0", "keep1", "keep2", "keep3"}));
  EXPECT_EQ(Get("K\\3", "v"), Data(99u));
}

TEST(WriteBack, AKeyReopenedInASharedTreeShowsWhatWasWritten) {
  Hold("K");
  // This handle stays open throughout, so K is reopened below it again and again while other
  // threads release theirs. Each thread must find the number it wrote in its previous round.
  const auto product = Hold("");
  InThreads(3, [&](const std::string& thread) {
    for (unsigned i = 0; i < 100; ++i) {
      std::unique_ptr<RegKey> key;
      ASSERT_SUCCESS(product->OpenSubkey(u"K", key));
      if (i > 0) {
        std::unique_ptr<RegValue> value;
        Data data;
        ASSERT_SUCCESS(key->OpenValue(ToUtf16String(thread).c_str(), value));
        ASSERT_SUCCESS(value->GetValue(data));
        ASSERT_EQ(data, Data(i - 1));
      }
      Set(*key, thread, i);
      key.reset();
      std::this_thread::sleep_for(std::chrono::microseconds(300));  // Lets another be the last.
    }
  });
}

TEST(WriteBack, AWriterAtWorkDoesNotBringADeletedKeyBack) {
  ASSERT_SUCCESS(Put("K", "v", 1u));
  const int writer = open(Stored("K.config").c_str(), O_RDWR);
  // The test acts as a writer in the middle of its work, holding the lock on the first byte. A
  // child does not inherit such locks, so the deleter has to wait for it.
  ASSERT_EQ(lockf(writer, F_LOCK, 1), 0);
  const pid_t deleter = Spawn([] { EXPECT_SUCCESS(Hold("")->DeleteSubkey(u"K")); });
  usleep(200'000);  // Time for a deleter that does not wait to get ahead.
  WriteFile(Stored("K.config.tmp"), "<registry name='K'/>");
  // The rename puts a new file under the name while the deleter waits for the old one. Having got
  // the lock, it must see that the name has moved on and delete the new file.
  fs::rename(Stored("K.config.tmp"), Stored("K.config"));
  close(writer);
  EXPECT_EQ(Wait(deleter), 0);
  EXPECT_TRUE(is_empty(Stored("")));
}

TEST(WriteBack, OfTwoNamesakesTheChangedOneStaysAndElseTheLast) {
  const std::string twins =
      "<value name='v' type='Tdword'>1</value><value name='v' type='Tdword'>2</value>";
  const std::string file =
      "<registry name='K'>" + twins + "<key name='S'/><key name='S'/></registry>";
  for (const char* key : {"K", "K\\S"}) {
    // Restores both pairs of twins for each round. In the second round only a value inside S
    // changes, so K still has its twins 1 and 2, and the final check reads the last one.
    WriteFile(Stored("K.config"), file);
    ASSERT_SUCCESS(Put(key, "v", 3u));
    EXPECT_EQ(Get(key, "v"), Data(3u));
  }
  EXPECT_EQ(Get("K", "v"), Data(2u));
}

TEST(WriteBack, AFileThatCannotBeReadAgainIsNotReplaced) {
  const auto key = Hold("K");
  Set(*key, "v", 1u);
  // mkfifo fails if the name exists, so its success also shows that nothing was written before
  // Flush. A pipe cannot be rewound, so the merge cannot read it and must give up without
  // replacing it.
  ASSERT_EQ(mkfifo(Stored("K.config").c_str(), 0600), 0);
  EXPECT_TRUE(HasCode(key->Flush(), File::kSeekFailed));
  EXPECT_TRUE(is_fifo(Stored("K.config")));
}

TEST(WriteBack, AKilledWriterLeavesTheOldFileOrTheNew) {
  // The two texts differ in every letter and are long, so a half-written or mixed file equals
  // neither of them.
  const auto write = [](char16_t letter) { EXPECT_SUCCESS(Put("K", "v", String(2000, letter))); };
  write(u'a');
  const std::string first = ReadFile(Stored("K.config"));
  write(u'b');
  const std::string second = ReadFile(Stored("K.config"));
  for (int round = 0; round < 40; ++round) {
    const pid_t child = Spawn([&] {
      for (int i = 0; i < 10000; ++i) write(i % 2 == 0 ? u'a' : u'b');
    });
    ASSERT_GT(child, 0);
    // The kill comes later each round, from 5 up to 32.3 milliseconds, to hit different moments of
    // a write. SIGKILL cannot be caught, so the child gets no chance to clean up.
    usleep(5000 + round * 700);
    kill(child, SIGKILL);
    Wait(child);
    ASSERT_THAT(ReadFile(Stored("K.config")), testing::AnyOf(first, second));
  }
  // A temporary file left by a killed writer must not block the next write, which also has to
  // clear it away.
  WriteFile(Stored("K.config.tmp"), "left behind");
  write(u'c');
  EXPECT_FALSE(exists(Stored("K.config.tmp")));
}

TEST(WriteBack, AFailedWriteIsReportedAndChangesNothing) {
  ASSERT_SUCCESS(Put("K", "v", 1u));
  const std::string before = ReadFile(Stored("K.config"));
  const auto expectFailures = [] {
    EXPECT_TRUE(Put("K", "w", 2u).IsFailure());
    EXPECT_TRUE(Put("New", "w", 2u).IsFailure());
    EXPECT_TRUE(DeleteValue(HKEY_LOCAL_MACHINE, Path("K").c_str(), u"v").IsFailure());
    const Testing::AssertionCapture assertions;
    // The temporary key is released at the end of this statement. A destructor cannot return an
    // error, so the failed write shows up as one assertion report.
    Set(*Hold("K"), "w", 2u);
    EXPECT_EQ(assertions.Reports().size(), 1u);
  };
  const auto withoutSpace = [&] {
    // Files may grow to 20 bytes only. Going beyond raises SIGXFSZ, which ends a process by
    // default, so exit status 0 also shows that the writer survived it. The limit stays within the
    // child.
    const rlimit limit{20, 20};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    expectFailures();
  };
  const auto withoutPermission = [&] {
    constexpr uid_t kNobody = 65534;
    // The folders on the way are open to all, whatever the umask made them: only the key's own
    // folder and file keep the writer out.
    for (const char* folder : {"/", "/etc"}) fs::permissions(SystemPath(folder), fs::perms(0755));
    fs::permissions(Stored("K.config"), fs::perms(0444));
    fs::permissions(Stored(""), fs::perms(0555));
    // Root is not held back by permission bits, so it has to become another user first. It could
    // not return from that, which is why this runs in a child.
    if (geteuid() == 0) {
      ASSERT_EQ(setuid(kNobody), 0);
    }
    EXPECT_TRUE(HasCode(Put("K", "w", 2u), File::kAccessDenied));
    expectFailures();
  };
  EXPECT_EQ(Wait(Spawn(withoutSpace)), 0);
  EXPECT_EQ(Wait(Spawn(withoutPermission)), 0);
  // Modes on disk outlive the child, unlike its limits and its user, so the folder is opened again
  // here.
  fs::permissions(Stored(""), fs::perms(0755));
  EXPECT_EQ(ReadFile(Stored("K.config")), before);
  EXPECT_EQ(List(Hold("")->GetKeyIterator()), Names{"K"});
}

TEST(WriteBack, KeepsPermissions) {
  ASSERT_SUCCESS(Put("K", "v", 1u));
  fs::permissions(Stored("K.config"), fs::perms(0640));
  ASSERT_SUCCESS(Put("K", "v", 2u));
  EXPECT_EQ(status(Stored("K.config")).permissions(), fs::perms(0640));
}

// Whatever a folder on the way passes on, the key files and their folders are what the umask leaves
// of their modes, as the host keeps it, and have no ACL.
TEST(WriteBack, TheKeyFilesAndFoldersTakeNoAclFromTheFolderAbove) {
  using Testing::AclEntry;
  // As a default ACL on a folder, this is inherited by whatever is created inside and takes the
  // place of the umask there.
  const std::vector<AclEntry> passedOn = {{AclEntry::kOwner, Testing::kAll},
                                          {AclEntry::kUser, Testing::kAll, geteuid() + 1},
                                          {AclEntry::kOwningGroup, Testing::kReadExecute},
                                          {AclEntry::kMask, Testing::kAll},
                                          {AclEntry::kOthers, Testing::kRead}};
  for (const char* sharing : {"/etc", "/etc/Brenvik"}) {
    SCOPED_TRACE(sharing);
    fs::create_directories(SystemPath(sharing));
    if (!Testing::WriteAcl(SystemPath(sharing), Testing::kDefaultAcl, passedOn)) {
      GTEST_SKIP() << "the file system of the temporary folder keeps no ACL";
    }
    const mode_t umask = ::umask(S_IRWXG | S_IRWXO);
    // The first Put creates the file and the second replaces it; both ways must end without an
    // ACL. The umask is put back before any assertion can leave the test.
    const bool written = Put("K", "v", 1u).IsSuccess() && Put("K", "v", 2u).IsSuccess();
    ::umask(umask);
    ASSERT_TRUE(written);
    EXPECT_EQ(Testing::AclsOf(Stored("K.config")), std::vector<std::string>{});
    EXPECT_EQ(status(Stored("K.config")).permissions(), fs::perms(0600));
    // Only in the first round does the write itself create the key folder. In the second the test
    // made it and gave it the ACL.
    if (std::string_view(sharing) == "/etc") {
      EXPECT_EQ(Testing::AclsOf(Stored("")), std::vector<std::string>{});
      EXPECT_EQ(status(Stored("")).permissions(), fs::perms(0700));
    }
    fs::remove_all(SystemPath("/etc"));
  }
}

TEST(WriteBack, KeepsOwnerAndGroup) {
  ASSERT_SUCCESS(Put("K", "v", 1u));
  // A replacement file would belong to whoever writes it, so the old owner and group have to be
  // carried over. Only root can set up such a file.
  if (chown(Stored("K.config").c_str(), 12, 34) != 0) GTEST_SKIP() << "Needs root.";
  ASSERT_SUCCESS(Put("K", "v", 2u));
  struct stat status {};
  ASSERT_EQ(stat(Stored("K.config").c_str(), &status), 0);
  EXPECT_EQ(std::pair(status.st_uid, status.st_gid), std::pair(12u, 34u));
}

TEST(WriteBack, OnlyARealChangeReplacesADamagedKeyFile) {
  for (const std::string content : {"<registry", "", "BXML\1"}) {
    WriteFile(Stored("K.config"), content);
    WriteFile(Stored("notes.txt"), content);
    Data data;
    // A damaged file reads as a key without values, and neither reading nor listing changes its
    // bytes.
    EXPECT_TRUE(HasCode(Read("K", "v", data), kValueNotFound));
    EXPECT_THAT(List(Hold("")->GetKeyIterator()), testing::UnorderedElementsAre("K", "notes.txt"));
    EXPECT_EQ(ReadFile(Stored("K.config")), content);

    // An entry without the ".config" suffix is listed as a key but takes no values.
    EXPECT_TRUE(HasCode(Put("notes.txt", "v", 1u), kNotAllowed));
    EXPECT_EQ(ReadFile(Stored("notes.txt")), content);
    EXPECT_SUCCESS(Put("K", "v", 1u));
  }

  auto key = Hold("K");
  Set(*key, "w", 2u);
  // The file is lost while the key is held. On release the whole tree is written, so "v", which
  // the key had only loaded, comes back along with the new "w".
  WriteFile(Stored("K.config"), "damaged meanwhile");
  key.reset();
  EXPECT_EQ(List(Hold("K")->GetValueIterator()), (Names{"v", "w"}));
}

}  // namespace
}  // namespace Common::Registry
