/*
 * Saves entries of a temporary folder into streams and restores them, from those streams or from
 * hand-made ones. Save and Restore in the fixture build the requests; a Tape collects the chunks
 * of a save and hands them out again for a restore, while the Requester records progress and
 * answers questions. A failed restore must leave no new entry behind, and a failure in any tested
 * stream must reach the caller. Tests that need special rights or file system features skip
 * themselves where these are absent.
 */
#include "file/backup/backup.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <limits>
#include <optional>

#include "file/backup/restore.h"
#include "file/memory_file.h"
#include "tests/file/faults.h"
#include "tests/file/fixture.h"

namespace File {
namespace {

using Common::Error;
using Common::StringView;
using Testing::Call;
using testing::ElementsAre;
using Testing::Fault;
using namespace std::string_literals;

// The kinds are numbers here, and the layouts bytes, because they are a stored format.
using Chunks = std::vector<std::pair<int, std::string>>;
using u16 = std::uint16_t;
using i64 = std::int64_t;

// Joins the raw bytes of its arguments without padding. The argument types set the layout: an int
// takes 4 bytes, an i64 takes 8, so a changed type shifts all that follows.
template <typename... Numbers>
std::string Pack(Numbers... numbers) {
  return (std::string(reinterpret_cast<const char*>(&numbers), sizeof numbers) + ...);
}

// The first number is the size of the whole record, itself included: five 4-byte numbers make 20,
// and a link's text comes on top. The owner is the current user, so that restoring needs no
// special rights.
std::string UnixInfo(int type, int mode, const std::string& extra = "") {
  return Pack(static_cast<int>(20 + extra.size()), type, getuid(), getgid(), mode) + extra;
}

// Takes 20 bytes: 4 for the id, 4 zero bytes, 8 for the data size and 4 for the name size. The
// name is counted apart from the data.
std::string WindowsHeader(int id, i64 size, int nameSize = 0) {
  return Pack(id, 0, size, nameSize);
}

// The offset belongs to the data, hence the 8 added to the size: "head" gives a block of 12.
std::string SparseBlock(i64 offset, const std::string& data) {
  return WindowsHeader(9, 8 + data.size()) + Pack(offset) + data;
}

// Both ends of a backup.
struct Tape : BackupStreamSink, RestoreChunkSource {
  // Refers to a string inside the chunk list. Opening the next stream can move that list, so a
  // stream must not be written to once another is open.
  struct Stream : BackupStream {
    Stream(std::string& target, bool isFailing) : bytes(target), failing(isFailing) {}
    std::unique_ptr<raw_data> AllocateBlock(std::size_t size) override {
      return std::make_unique<raw_data>(size, 3);
    }
    void PutBlock(std::unique_ptr<raw_data>& block) override {
      // Takes the block from the caller even on failure. The bytes are kept before the error is
      // set, which lets tests see what was sent to a failing stream.
      const auto taken = std::move(block);
      bytes.append(taken->Data(), taken->size);
      if (failing) SetError(Error(kNoSpace));
    }

    std::string& bytes;
    bool failing;
  };

  std::unique_ptr<BackupStream> OpenStream(StreamKind kind) override {
    auto& [number, bytes] = chunks.emplace_back(static_cast<int>(kind), "");
    return std::make_unique<Stream>(bytes, number == failingKind);
  }

  std::unique_ptr<i_file> NextChunk(StreamKind& kind) override {
    // Null tells the restore that there are no more chunks.
    if (next == chunks.size()) return nullptr;
    const auto& [number, bytes] = chunks[next++];
    kind = static_cast<StreamKind>(number);
    auto file = Common::CreateMemoryFile();
    file->Write(bytes.data(), bytes.size());
    // Writing left the position at the end, where the restore would read nothing.
    file->Rewind();
    return file;
  }

  Chunks chunks;
  std::size_t next = 0;
  // Must be set before the save, because each stream looks at it only when it is opened.
  int failingKind = 0;
};

struct Requester : StreamCallback {
  void ReportProgress(std::uint64_t bytes) override { progress.push_back(bytes); }
  // Without a value in cancelAfter the comparison is never true, so nothing is cancelled. With 2
  // it becomes true after the second report.
  bool IsCancelled() override { return progress.size() == cancelAfter; }
  Answer AskOnError(const Error& error, StringView) override {
    EXPECT_CODE(error, kSecurityNotSet);
    return answer;
  }

  std::vector<std::uint64_t> progress;
  std::optional<std::size_t> cancelAfter;
  Answer answer = Answer::Abort;
};

class Backup : public DirTest {
 protected:
  Error Save(i_dir& from, const file_identifier* entry, std::uint32_t flags = 0) {
    // The tape holds the last save only. A null entry saves the directory itself.
    tape.chunks.clear();
    BackupRequest request;
    request.sink = &tape;
    request.callback = &requester;
    request.flags = flags;
    request.entry = entry;
    return SendRequest(from, request);
  }

  Error Save(StringView name, std::uint32_t flags = 0) {
    // The iterator and the identifier are temporaries that live until the called Save returns,
    // which is as long as the raw pointer is needed.
    return Save(dir, dir.GetIterator(name)->GetIdentifier().get(), flags);
  }

  Error Restore(StringView name, Chunks chunks, std::uint32_t flags = 0) {
    // A tape of its own starts at the first chunk and leaves the saved one unread, so the same
    // chunks can be restored again.
    Tape source;
    source.chunks = std::move(chunks);
    RestoreRequest request;
    request.source = &source;
    request.callback = &requester;
    request.flags = flags;
    request.name = name;
    return SendRequest(dir, request);
  }

  // Inode flags depend on the file system and are left out.
  std::vector<int> SavedKinds() const {
    std::vector<int> kinds;
    for (const auto& [kind, bytes] : tape.chunks) {
      if (kind != 8) kinds.push_back(kind);
    }
    return kinds;
  }

  // Restores the directory before its entries, since they need it as their parent. Each entry gets
  // a fresh save, and subdirectories are handled by recursion.
  void CopyTree(i_dir& from, const Common::String& to) {
    ASSERT_SUCCESS(Save(from, nullptr));
    ASSERT_SUCCESS(Restore(to, tape.chunks));
    for (const auto entry = from.GetIterator(); !entry->Bad(); entry->Next()) {
      const Common::String name = to + u'/' + entry->GetName();
      if (entry->GetType() == EntryType::Directory) {
        CopyTree(*from.OpenDir(*entry), name);
      } else {
        ASSERT_SUCCESS(Save(from, entry->GetIdentifier().get()));
        ASSERT_SUCCESS(Restore(name, tape.chunks));
      }
    }
  }

  // Copies "a" to "b" and compares every entry.
  void ExpectRoundTrip() {
    CopyTree(*dir.OpenDir(u"a"), u"b");
    for (const auto& entry : fs::recursive_directory_iterator(temp / "a")) {
      const std::string name = entry.path().lexically_relative(temp / "a");
      EXPECT_EQ(Describe("b/" + name), Describe("a/" + name)) << name;
    }
  }

  // Mode, owner, group, device, size, time in milliseconds, and the link's text or a content hash.
  using Description = std::tuple<mode_t, uid_t, gid_t, dev_t, off_t, i64, std::string>;
  Description Describe(const std::string& name) const {
    const struct stat s = Stat(name);
    std::string contents;
    if (S_ISLNK(s.st_mode)) contents = fs::read_symlink(temp / name);
    if (S_ISREG(s.st_mode)) contents = Pack(std::hash<std::string>()(ReadFile(temp / name)));
    // Directories and links get time 0, so their times are not compared.
    const bool timed = !S_ISDIR(s.st_mode) && !S_ISLNK(s.st_mode);
    // Nanoseconds count forward even before 1970: -2 s and 500000000 ns give -2000 + 500 = -1500
    // ms.
    const i64 time = timed ? s.st_mtim.tv_sec * 1000 + s.st_mtim.tv_nsec / 1000000 : 0;
    return {s.st_mode, s.st_uid, s.st_gid, s.st_rdev, s.st_size, time, contents};
  }

  bool SetXattr(std::string_view file, const char* name, const std::string& value) const {
    // False also when the file system knows no such attributes, which tests use to skip.
    return setxattr((temp / file).c_str(), name, value.data(), value.size(), 0) == 0;
  }

  // Gives no value for a missing attribute or one longer than 64 bytes, and an empty string for an
  // empty attribute.
  std::optional<std::string> GetXattr(std::string_view file, const char* name) const {
    char value[64];
    const ssize_t size = getxattr((temp / file).c_str(), name, value, sizeof value);
    return size < 0 ? std::nullopt : std::optional(std::string(value, size));
  }

  Tape tape;
  Requester requester;
};

TEST_F(Backup, TreeComesBackAsItWas) {
  // The name holds a byte that is not UTF-8, followed by a real U+F8FF, which looks like an
  // escaped byte once converted.
  WriteFile(temp / "a/sub/\xFF\xEF\xA3\xBF", "not UTF-8");
  WriteFile(temp / "a/sparse", "head");
  fs::resize_file(temp / "a/sparse", 1 << 20);
  // One and a half seconds before 1970. The time is set after the resize, which would renew it.
  const timespec before1970[] = {{-2, 500000000}, {-2, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (temp / "a/sparse").c_str(), before1970, 0), 0);
  chmod((temp / "a/sparse").c_str(), 0600);
  chmod((temp / "a/sub").c_str(), 01750);
  fs::create_symlink("sub/\xFE", temp / "a/link");
  ASSERT_EQ(mkfifo((temp / "a/fifo").c_str(), 0640), 0);
  ExpectRoundTrip();
}

TEST_F(Backup, ExtendedAttributesComeBack) {
  WriteFile(temp / "\xFF", "");
  if (!SetXattr("\xFF", "user.x", "h\0i"s)) GTEST_SKIP() << "No extended attributes here.";
  ASSERT_TRUE(SetXattr("\xFF", "user.empty", ""));
  // The first list call passes and the second fails with ERANGE, as if attributes were added
  // between asking for the size and reading. The quirk then announces 9 bytes too many, so the
  // save must go by the size it really gets.
  const Fault listGrew(Call::Llistxattr, ERANGE, 1);
  const Testing::ScopedQuirk thenShrank(Testing::Quirk::ShrinkingXattrs);
  // This character is the escaped form of the byte 0xFF in the file's name.
  ASSERT_SUCCESS(Save(u"\uF8FF"));
  // The name size of 7 includes the final zero byte, and the value size of 3 shows that the zero
  // inside the value does not end it.
  EXPECT_THAT(tape.chunks[4].second, testing::HasSubstr(Pack(u16{7}, i64{3}) + "user.x\0h\0i"s));
  ASSERT_SUCCESS(Restore(u"copy", tape.chunks));
  EXPECT_EQ(GetXattr("copy", "user.x"), "h\0i"s);
  EXPECT_EQ(GetXattr("copy", "user.empty"), "");
}

TEST_F(Backup, OwnersDevicesAndCapabilitiesComeBack) {
  WriteFile(temp / "a/tool", "");
  const std::string capabilities = Pack(0x02000001, 0x2000, 0, 0, 0);
  // The minor number 300 does not fit into 8 bits, so a device number cut short would show. The
  // capabilities are set after chown, because Linux removes them when the owner changes.
  if (mknod((temp / "a/tty").c_str(), S_IFCHR | 0600, makedev(4, 300)) != 0 ||
      chown((temp / "a/tool").c_str(), 12, 34) != 0 ||
      !SetXattr("a/tool", "security.capability", capabilities)) {
    GTEST_SKIP() << "Needs root, and a file system with devices and capabilities.";
  }
  // Follows chown for the same reason: a change of owner clears the set-user-ID bit of an
  // executable.
  chmod((temp / "a/tool").c_str(), 04755);
  ExpectRoundTrip();
  EXPECT_EQ(GetXattr("b/tool", "security.capability"), capabilities);
}

TEST_F(Backup, WritesTheStreamsThatTheEntryAndTheFlagsCallFor) {
  WriteFile(temp / "f", std::string(40000, 'x'));
  ASSERT_SUCCESS(Save(u"f"));
  EXPECT_THAT(SavedKinds(), ElementsAre(1, 4, 5, 6, 7));
  // A save reports running totals: two full steps of 16384, then 40000 with the rest.
  EXPECT_THAT(requester.progress, ElementsAre(16384, 32768, 40000));
  // Flag 4 leaves out the contents, stream 4. Flag 8 below keeps only the contents and the
  // attributes, streams 4 and 7.
  ASSERT_SUCCESS(Save(u"f", 4));
  EXPECT_THAT(SavedKinds(), ElementsAre(1, 5, 6, 7));
  ASSERT_SUCCESS(Save(u"f", 8));
  EXPECT_THAT(SavedKinds(), ElementsAre(4, 7));
  ASSERT_SUCCESS(Save(dir, nullptr));
  // A directory has neither contents nor the stream of kind 5.
  EXPECT_THAT(SavedKinds(), ElementsAre(1, 6, 7));
  EXPECT_EQ(tape.chunks[0].second, Pack(0x10));
  fs::create_symlink("ab", temp / "link");
  ASSERT_SUCCESS(Save(u"link"));
  // The link's text is stored as 16-bit units: the length 2, then "a", "b" and a closing zero.
  // These 8 bytes make a record of 28.
  EXPECT_EQ(tape.chunks[2].second, UnixInfo(5, S_IFLNK | 0777, "\2\0a\0b\0\0\0"s));
}

TEST_F(Backup, FailuresAreNotDropped) {
  WriteFile(temp / "f", "abc");
  // Missing support and denied access count as having no attributes, so the save succeeds. Any
  // other number, here EIO, must fail it.
  for (const auto& [number, code] : {std::pair{EOPNOTSUPP, 0}, {EACCES, 0}, {EIO, 0x40001}}) {
    const Fault fault(Call::Llistxattr, number);
    EXPECT_CODE(Save(u"f"), code);
  }
  tape.failingKind = 4;
  const Error error = Save(u"f");
  EXPECT_CODE(error, 0x40019);
  EXPECT_CODE(error.GetCause(), kNoSpace);
  EXPECT_EQ(Common::ViewOf(error.GetWideString("name")), u"f");
  // No stream is opened after the one that failed.
  EXPECT_THAT(SavedKinds(), ElementsAre(1, 4));
}

TEST_F(Backup, FailureOfTheInodeFlagsStreamIsNotDropped) {
  WriteFile(temp / "f", "");
  SetInodeFlagsRequest request;
  GetUnixFileFlags(dir, u"f", request.flags);
  request.flags |= 0x40;  // No dump.
  // Setting the flag also serves as the probe for whether the file system supports it.
  if (SendRequest(*dir.OpenRead(u"f", true), request).IsFailure()) {
    GTEST_SKIP() << "The file system has no inode flags.";
  }
  tape.failingKind = 8;
  EXPECT_CODE(Save(u"f"), kNoSpace);
  // The bytes are there although the save failed, because the stream records them before it
  // reports its error.
  EXPECT_EQ(tape.chunks.back().second, Pack(request.flags));
}

TEST_F(Backup, FailureOfTheAttributeValueStreamIsNotDropped) {
  struct DirWithValue : posix_dir {
    using posix_dir::posix_dir;
    // Answers the one request for an entry's value itself and passes the others on. The stream of
    // kind 10 is thus written without help from the file system.
    void IOCTL(control_request& request) override {
      if (request.code != GetEntryValueRequest::kCode) return posix_dir::IOCTL(request);
      request.As<GetEntryValueRequest>().value = 7;
      SetError({});
    }
  } withValue(temp.Path());
  tape.failingKind = 10;
  EXPECT_CODE(Save(withValue, nullptr), kNoSpace);
  EXPECT_EQ(tape.chunks.back().second, Pack(7));
}

TEST_F(Backup, WindowsStreamKeepsItsHoles) {
  // The first block has 50000 data bytes and a name of 2, and all 50002 must be skipped without a
  // trace in the file. The last block is empty and only sets the size to 1 MiB.
  const std::string stream = WindowsHeader(4, 50000, 2) + std::string(50002, 'n') +
                             SparseBlock(0, "head") + SparseBlock(65536, "tail") +
                             SparseBlock(1 << 20, "");
  ASSERT_SUCCESS(Restore(u"f", {{2, stream}}));
  std::string expected(1 << 20, '\0');
  expected.replace(0, 4, "head").replace(65536, 4, "tail");
  EXPECT_TRUE(ReadFile(temp / "f") == expected);

  WriteFile(temp / "probe", "");
  fs::resize_file(temp / "probe", 1 << 20);
  // A file that was only resized shows whether gaps take up space here.
  if (Stat("probe").st_blocks > 0) GTEST_SKIP() << "The file system has no holes.";
  // Blocks are counted in units of 512 bytes; less than half of the 1 MiB may be in use.
  EXPECT_LT(Stat("f").st_blocks * 512, 1 << 19);
}

TEST_F(Backup, MalformedStreamsAreRefusedAndLeaveNothing) {
  constexpr i64 kMax = std::numeric_limits<i64>::max();
  // Streams that end too early are told apart from those with impossible numbers. A Unix record
  // may announce 131094 bytes and then merely lacks data, while 131095 is malformed. The largest
  // 64-bit number tests for overflow: as a data size with a name of 2 behind it, or as an offset
  // with one byte of data, the sum no longer fits. Sparse offsets must not go back, as from 200 to
  // 100.
  const std::pair<Chunks, std::uint32_t> cases[] = {
      {{{1, "ab"}}, kNoMoreData},
      {{{3, ""}}, kNotSupported},
      {{{4, "abc"}, {6, UnixInfo(128, 0755)}}, kMalformedStream},
      {{{6, UnixInfo(1, 0600, "1234567")}}, kMalformedStream},
      {{{6, UnixInfo(5, 0777)}}, kMalformedStream},
      {{{6, UnixInfo(5, 0777, "\1\0a\0\0"s)}}, kMalformedStream},
      {{{6, Pack(131095, 0, 0, 0, 0)}}, kMalformedStream},
      {{{6, Pack(131094, 0, 0, 0, 0)}}, kNoMoreData},
      {{{4, ""}, {7, "short"}}, kNoMoreData},
      {{{4, ""}, {7, Pack(u16{7}, i64{65537})}}, kMalformedStream},
      {{{4, ""}, {7, Pack(u16{7}, i64{2}) + "user.x\0h"s}}, kNoMoreData},
      {{{2, WindowsHeader(1, 0).substr(0, 12)}}, kNoMoreData},
      {{{2, WindowsHeader(1, 10) + "abc"}}, kNoMoreData},
      {{{2, WindowsHeader(9, 7)}}, kMalformedStream},
      {{{2, WindowsHeader(4, -1)}}, kMalformedStream},
      {{{2, WindowsHeader(4, kMax, 2)}}, kMalformedStream},
      {{{2, SparseBlock(kMax, "x")}}, kMalformedStream},
      {{{2, SparseBlock(-1, "x")}}, kMalformedStream},
      {{{2, SparseBlock(200, "x") + SparseBlock(100, "x")}}, kMalformedStream},
  };
  for (const auto& [chunks, code] : cases) {
    SCOPED_TRACE(testing::PrintToString(chunks));
    const Error error = Restore(u"f", chunks);
    EXPECT_CODE(error, 0x4001A);
    EXPECT_CODE(error.GetCause(), code);
    // Also lets the next case use the same name.
    EXPECT_TRUE(fs::is_empty(temp.Path()));
  }
}

TEST_F(Backup, CancelledRestoreRemovesThePartialFile) {
  requester.cancelAfter = 2;
  EXPECT_CODE(Restore(u"f", {{4, std::string(40000, 'x')}}).GetCause(), kCancelled);
  // A restore reports the size of each step and not the total. It stops after 32768 of the 40000
  // bytes.
  EXPECT_THAT(requester.progress, ElementsAre(16384, 16384));
  EXPECT_TRUE(fs::is_empty(temp.Path()));
}

TEST_F(Backup, OnlyADirectoryIsAcceptedAsTheDirectory) {
  const Chunks chunks = {{1, Pack(0x10)}, {6, UnixInfo(128, 0700)}};
  fs::create_directory(temp / "d");
  // An existing directory is accepted and takes the stored mode.
  EXPECT_SUCCESS(Restore(u"d", chunks));
  EXPECT_EQ(Permissions("d"), 0700u);
  WriteFile(temp / "f", "kept");
  // A file of that name is refused and must keep its type and mode.
  EXPECT_CODE(Restore(u"f", chunks).GetCause(), kMalformedStream);
  EXPECT_EQ(Stat("f").st_mode, S_IFREG | 0644u);
}

TEST_F(Backup, FileIsNotRestoredThroughALink) {
  WriteFile(temp / "other", "kept");
  fs::create_symlink("other", temp / "f");
  // The link itself is replaced by a new file, and its target stays untouched.
  EXPECT_SUCCESS(Restore(u"f", {{4, "secret"}, {6, UnixInfo(0, 0600)}}));
  EXPECT_EQ(ReadFile(temp / "other"), "kept");
  EXPECT_EQ(ReadFile(temp / "f"), "secret");
  EXPECT_EQ(Stat("f").st_mode, S_IFREG | 0600u);
}

TEST_F(Backup, OwnerThatCannotBeSetIsPutToTheRequester) {
  const auto restore = [&] {
    // Planned anew for each restore, since a fault strikes only once.
    const Fault fault(Call::Lchown, EPERM);
    return Restore(u"f", {{6, UnixInfo(0, 06700)}});
  };
  // The default answer, Abort, turns the failed change of owner into a failed restore.
  EXPECT_CODE(restore().GetCause(), kAccessDenied);
  EXPECT_TRUE(fs::is_empty(temp.Path()));
  requester.answer = StreamCallback::Answer::Ignore;
  EXPECT_SUCCESS(restore());
  // With Ignore the file stays with its present owner, so the set-user-ID and set-group-ID bits
  // are dropped from 06700; they would lend the rights of the wrong owner.
  EXPECT_EQ(Permissions("f"), 0700u);
}

TEST_F(Backup, MissingInformationGivesSafeDefaults) {
  // No chunks at all still give an empty regular file. A mode of -1 stands for an unknown one:
  // files then get 0644, the fifo only 0600.
  EXPECT_SUCCESS(Restore(u"empty", {}));
  // Flag 2 leaves the stored times out, so the file keeps its current time. For the fifo, the
  // second number is the modification time in milliseconds: 7000 gives 7 seconds.
  EXPECT_SUCCESS(Restore(u"file", {{5, Pack(i64{1000}, i64{0})}, {6, UnixInfo(0, -1)}}, 2));
  EXPECT_SUCCESS(Restore(u"fifo", {{5, Pack(i64{0}, i64{7000})}, {6, UnixInfo(3, -1)}}));
  EXPECT_EQ(Stat("empty").st_mode, S_IFREG | 0644u);
  EXPECT_EQ(Permissions("file"), 0644u);
  EXPECT_GT(Stat("file").st_mtime, 1);
  EXPECT_EQ(Stat("fifo").st_mode, S_IFIFO | 0600u);
  EXPECT_EQ(Stat("fifo").st_mtime, 7);
}

}  // namespace
}  // namespace File
