/*
 * Checks files opened through a directory object: how errno turns into error codes, the sticky
 * error, locks, replacement by rename, and requests sent with SendRequest. Lock checks run in a
 * forked child, since a process does not conflict with its own record locks. The sector tests
 * simulate unusual devices or ask the real file system, and skip where it lacks the feature.
 */
#include "file/posix/posix_file.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "common/errors.h"
#include "file/control.h"
#include "file/messages.h"
#include "file/posix/posix_error.h"
#include "tests/file/faults.h"
#include "tests/file/fixture.h"

namespace File {
namespace {

using PosixFile = DirTest;

// Record locks only hold against other processes.
bool HoldsInChild(const std::function<bool()>& check) {
  const pid_t child = fork();
  // Leaves by _exit, so that the child does not run the test program's exit handlers. The answer
  // travels in the exit status, and a child that crashes counts as false because its status is not
  // zero.
  if (child == 0) _exit(check() ? 0 : 1);
  int status = -1;
  return waitpid(child, &status, 0) == child && status == 0;
}

TEST(FileError, ErrnoChoosesTheCodeAndBecomesTheCause) {
  // Columns are errno, the code asked for and the code expected. Errno alone does not decide:
  // EACCES gives 0x40014 for a failed open but 0x40017 for a lock.
  const std::uint32_t cases[][3] = {
      {EACCES, kOpenFailed, 0x40014}, {EACCES, kLockNotGranted, 0x40017},
      {ENOENT, kOpenFailed, 0x40011}, {EROFS, kOpenFailed, 0x4000C},
      {ENOSPC, kOpenFailed, 0x40004}, {EIO, kOpenFailed, 0x40007},
      {0, kNoMoreData, 0x40002},
  };
  for (const auto& [number, given, expected] : cases) {
    // MakeFileError takes the number from errno, so nothing may come between this line and the
    // call.
    errno = number;
    const auto error = MakeFileError(Common::ErrorCode(given), OpenFailedKey, "a", "b");
    EXPECT_CODE(error, expected);
    EXPECT_STREQ(error.GetFieldNames(), "path1,path2,$module");
    EXPECT_CODE(error.GetCause(), 0xFFF1);
    EXPECT_EQ(error.GetCause().GetNumber("code"), number);
  }
}

TEST_F(PosixFile, OpenFailuresTellWhy) {
  EXPECT_FALSE(dir.OpenRead(u"missing", false));
  EXPECT_CODE(dir.GetError(), kNotFound);
  EXPECT_EQ(dir.GetError().GetString("path"), temp / "missing");
  EXPECT_FALSE(dir.Create(u"missing/file", false, nullptr));
  EXPECT_CODE(dir.GetError(), kNotFound);
  EXPECT_FALSE(dir.Create(u".", false, nullptr));
  EXPECT_CODE(dir.GetError(), kCreateFailed);
  EXPECT_CODE(dir.GetError().GetCause(), kOpenFailed);
}

TEST_F(PosixFile, ErrorIsStickyButPositioningWorks) {
  WriteFile(temp / "f", "hello");
  const auto file = dir.OpenReadWrite(u"f", false);
  // The failed seek leaves the position at 0 and an error that blocks what follows: Read and Write
  // return 0 and Truncate leaves the 5 bytes alone. SeekEnd still works, giving 5 - 2 = 3, and
  // once the error is taken, reading goes on from there with "lo".
  EXPECT_EQ(file->SetPosition(-1), 0);
  char buffer[8] = {};
  EXPECT_EQ(file->Read(buffer, 8) + file->Write("x", 1), 0u);
  file->Truncate(0);
  EXPECT_EQ(file->SeekEnd(-2), 3);
  EXPECT_EQ(file->GetSize(), 5u);
  EXPECT_CODE(file->TakeError(), kSeekFailed);
  EXPECT_EQ(file->Read(buffer, 8), 2u);
  EXPECT_STREQ(buffer, "lo");
  EXPECT_SUCCESS(file->TakeError());
}

TEST_F(PosixFile, FileLockedElsewhereIsRefusedAndKeepsItsContents) {
  WriteFile(temp / "f", "kept");
  const auto reader = dir.OpenRead(u"f", false);
  EXPECT_TRUE(HoldsInChild([&] {
    return dir.OpenRead(u"f", false) && !dir.Create(u"f", false, nullptr) &&
           dir.GetError().GetCode() == kAccessDenied &&
           dir.GetError().GetCause().GetCode() == kLockNotGranted;
  }));
  // Create would empty the file, so it must hold the lock before it truncates.
  EXPECT_EQ(ReadFile(temp / "f"), "kept");
}

TEST_F(PosixFile, ManualLocksCoverTheirRangeOnly) {
  const auto file = dir.Create(u"f", true, nullptr);
  const auto othersCanLock = [&](std::uint64_t byte) {
    // The child opens the file anew and does not inherit the parent's locks, so it meets them as a
    // stranger would.
    return HoldsInChild([&] {
      const auto other = dir.OpenRead(u"f", true);
      other->LockShared(byte, 1, false);
      return !other->Bad();
    });
  };
  // The arguments are offset and length: byte 0 is locked and byte 1 stays free.
  file->LockExclusive(0, 1, true);
  EXPECT_FALSE(othersCanLock(0));
  EXPECT_TRUE(othersCanLock(1));
  file->Unlock(0, 1);
  EXPECT_TRUE(othersCanLock(0));
}

TEST_F(PosixFile, ReplacementIsNoticedAndInheritsTheAccess) {
  WriteFile(temp / "f", "old");
  chmod((temp / "f").c_str(), 0640);
  const auto old = dir.OpenOrCreate(u"f", true, nullptr);
  EXPECT_EQ(old->GetSize(), 3u);
  EXPECT_TRUE(dir.IsFileAt(u"f", *old));

  const auto next = dir.OpenOrCreate(u"f.tmp", true, nullptr);
  auto& posix = dynamic_cast<posix_file&>(*next);
  EXPECT_EQ(fcntl(posix.GetDescriptor(), F_GETFD), FD_CLOEXEC);
  // Done before the rename, so that the file does not appear under its final name with other
  // permissions.
  posix.CopyAccessFrom(dynamic_cast<posix_file&>(*old));
  dir.Rename(u"f.tmp", u"f");
  EXPECT_EQ(Permissions("f"), 0640u);
  EXPECT_FALSE(dir.IsFileAt(u"f", *old));
  // Nothing is left under the old name, which is an answer and not an error, as the last check
  // shows.
  EXPECT_FALSE(dir.IsFileAt(u"f.tmp", *next));
  EXPECT_SUCCESS(dir.TakeError());
}

TEST_F(PosixFile, ServesAppendModeAndPlainIoctls) {
  WriteFile(temp / "f", "ab");
  const auto file = dir.OpenWrite(u"f", false);
  AppendModeRequest append;
  EXPECT_SUCCESS(SendRequest(*file, append));
  // The file was opened at its start, so without append mode this would give "cb".
  WriteExact(*file, "c", 1);
  EXPECT_EQ(ReadFile(temp / "f"), "abc");

  SystemControlRequest unknown;
  // Sending succeeds although the ioctl fails; its outcome is in result and errorNumber.
  EXPECT_SUCCESS(SendRequest(*file, unknown));
  EXPECT_EQ(unknown.result, -1);
  EXPECT_NE(unknown.errorNumber, 0);
  EXPECT_CODE(SetFileAttributeValue(*file, 1), kNotSupported);
}

TEST_F(PosixFile, SectorsAreFoundOnHugeDevicesButNotInTinyBlocks) {
  const auto file = dir.Create(u"f", false, nullptr);
  file->SetPosition(512);
  SectorRequest sector;
  {
    const Testing::ScopedQuirk quirk(Testing::Quirk::HugeDevice);
    EXPECT_SUCCESS(SendRequest(*file, sector));
    // Too large for 32 bits, so the sector must be computed in 64. The 1 comes from the position,
    // 512 bytes into the block.
    EXPECT_EQ(sector.firstSector, (std::int64_t{1} << 34) + 1);
  }
  const Testing::ScopedQuirk quirk(Testing::Quirk::TinyBlocks);
  EXPECT_CODE(SendRequest(*file, sector), kNotSupported);
}

TEST_F(PosixFile, PunchedHoleHasNoSector) {
  constexpr int kSize = 1 << 17;
  WriteFile(temp / "f", std::string(kSize, 'x'));
  const auto file = dir.OpenReadWrite(u"f", false);
  file->Flush();
  PunchHoleRequest hole;
  hole.length = kSize / 2;
  const Common::Error punched = SendRequest(*file, hole);
  if (punched.GetCode() == kNotSupported) GTEST_SKIP() << "The file system cannot punch holes.";
  ASSERT_SUCCESS(punched);

  SectorRequest sector;
  const Common::Error mapped = SendRequest(*file, sector);
  if (mapped.Contains(Common::kPosixError)) GTEST_SKIP() << "FIBMAP needs root and a block device.";
  ASSERT_SUCCESS(mapped);
  EXPECT_EQ(sector.firstSector, -1);
  // Position 0 is at the start of a block, so the count covers a whole one. At 512 bytes past the
  // hole one sector of the block is behind: with blocks of 4096 bytes, 7 of 8 remain.
  const std::uint64_t sectorsPerBlock = sector.sectorCount;
  file->SetPosition(kSize / 2 + 512);
  EXPECT_SUCCESS(SendRequest(*file, sector));
  EXPECT_EQ(sector.firstSector % sectorsPerBlock, 1u);
  EXPECT_EQ(sector.sectorCount, sectorsPerBlock - 1);
}

}  // namespace
}  // namespace File
