/*
 * Reads, writes, seeks, locks and controls one open descriptor, which the object owns and closes.
 * Failures are stored in the object through CheckPosition, CheckChange or SetError, and many
 * operations do nothing while an error is stored. Both helpers read errno through MakeFileError,
 * so they have to follow the failing call directly. Rarer operations arrive through IOCTL, which
 * uses the request's code to pick its concrete type.
 */
#include "file/posix/posix_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "file/control.h"
#include "file/errors.h"
#include "file/messages.h"
#include "file/posix/posix_error.h"
#include "file/posix/posix_types.h"
#include "platform/linux_support.h"

namespace File {

using Common::Error;

Error DoLockFileHandle(int descriptor, short type, bool wait, std::uint64_t start,
                       std::uint64_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(start);
  range.l_len = static_cast<off_t>(length);
  // F_SETLKW waits for a conflicting lock to go, F_SETLK fails at once. By the rules of fcntl, a
  // length of 0 reaches to the end of the file, however far it grows.
  if (LinuxExRangeLock(descriptor, wait ? F_SETLKW : F_SETLK, &range) == 0) return {};
  return MakeFileError(kLockNotGranted, LockNotGrantedKey);
}

posix_file::~posix_file() { LinuxExClose(descriptor_); }

// read may deliver less than asked, so it is repeated. A result below size means the end of the
// file or an error, and Bad tells which; bytes read before a failure still count.
std::size_t posix_file::Read(void* buffer, std::size_t size) {
  std::size_t done = 0;
  while (!Bad() && done < size) {
    const ssize_t count = read(descriptor_, static_cast<char*>(buffer) + done, size - done);
    if (count < 0) SetError(MakeFileError(kReadFailed, ReadFailedKey));
    if (count <= 0) break;
    done += count;
  }
  return done;
}

std::size_t posix_file::Write(const void* data, std::size_t size) {
  std::size_t done = 0;
  while (!Bad() && done < size) {
    const ssize_t count = write(descriptor_, static_cast<const char*>(data) + done, size - done);
    // A full disk or a file at its size limit stores no error and shows only in the count: if 3 of
    // 8 bytes fit before ENOSPC, the result is 3. Callers must compare it with size.
    if (count < 0 && errno != EFBIG && errno != ENOSPC) CheckChange(count);
    if (count <= 0) break;
    done += count;
  }
  return done;
}

void posix_file::Flush() {
  if (!Bad()) CheckChange(fsync(descriptor_));
}

void posix_file::Truncate(std::uint64_t size) {
  // Growing the file fills it with zeros. The position stays where it was, even beyond a new end.
  if (!Bad()) CheckChange(ftruncate(descriptor_, static_cast<off_t>(size)));
}

std::int64_t posix_file::SetPosition(std::int64_t offset) {
  return CheckPosition(lseek(descriptor_, offset, SEEK_SET));
}

std::int64_t posix_file::MovePosition(std::int64_t offset) {
  return CheckPosition(lseek(descriptor_, offset, SEEK_CUR));
}

std::int64_t posix_file::SeekEnd(std::int64_t offset) {
  const off_t position = lseek(descriptor_, offset, SEEK_END);
  // Some file systems refuse to seek from the end of a file whose size they do tell.
  struct stat status {};
  // A descriptor that is really bad fails fstat too and is reported below. Otherwise the target is
  // worked out by hand: size 100 and offset -10 give position 90.
  if (position < 0 && errno == EBADF && fstat(descriptor_, &status) == 0) {
    SetError({});
    return SetPosition(status.st_size + offset);
  }
  return CheckPosition(position);
}

void posix_file::LockShared(std::uint64_t start, std::uint64_t length, bool wait) {
  Lock(F_RDLCK, wait, start, length);
}

void posix_file::LockExclusive(std::uint64_t start, std::uint64_t length, bool wait) {
  Lock(F_WRLCK, wait, start, length);
}

void posix_file::Unlock(std::uint64_t start, std::uint64_t length) {
  Lock(F_UNLCK, false, start, length);
}

void posix_file::IOCTL(control_request& request) {
  if (Bad()) return;
  switch (request.code) {
    case SectorRequest::kCode:
      return LocateSector(request.As<SectorRequest>());
    case SystemControlRequest::kCode: {
      auto& call = request.As<SystemControlRequest>();
      // The outcome goes into the request and not into this object's error, so the caller has to
      // look at the result.
      call.result = ioctl(descriptor_, call.request, call.argument);
      if (call.result != 0) call.errorNumber = errno;
      return;
    }
    case AppendModeRequest::kCode:
      return SetAppendMode();
    // The kernel moves 32 bits, but the two codes are declared with a long.
    case GetInodeFlagsRequest::kCode: {
      // Starts at 0 so that the half of a 64-bit long that the kernel leaves alone holds no
      // garbage.
      unsigned long flags = 0;
      CheckChange(ioctl(descriptor_, FS_IOC_GETFLAGS, &flags));
      request.As<GetInodeFlagsRequest>().flags = static_cast<std::uint32_t>(flags);
      return;
    }
    case SetInodeFlagsRequest::kCode: {
      const unsigned long flags = request.As<SetInodeFlagsRequest>().flags;
      return CheckChange(ioctl(descriptor_, FS_IOC_SETFLAGS, &flags));
    }
    case SetFileTimesRequest::kCode:
      return CheckChange(
          futimes(descriptor_, ToTimevals(request.As<SetFileTimesRequest>().times).data()));
    case PunchHoleRequest::kCode: {
      const auto& hole = request.As<PunchHoleRequest>();
      // The kernel accepts PUNCH_HOLE only together with KEEP_SIZE. The range then reads as zeros
      // and the file keeps its length; a call interrupted by a signal is repeated.
      return CheckChange(TEMP_FAILURE_RETRY(fallocate(
          descriptor_, FALLOC_FL_KEEP_SIZE | FALLOC_FL_PUNCH_HOLE, hole.offset, hole.length)));
    }
    default:
      return file_object::IOCTL(request);
  }
}

void posix_file::SetPermissions(std::uint32_t mode) {
  if (!Bad()) CheckChange(fchmod(descriptor_, mode));
}

void posix_file::CopyAccessFrom(const posix_file& other) {
  if (Bad()) return;
  struct stat status {};
  // If the other file cannot be examined, this one is left untouched.
  if (fstat(other.descriptor_, &status) != 0) {
    return SetError(MakeFileError(kReadFailed, ReadFailedKey));
  }
  // A user who may not give the file away may still be allowed to choose its group.
  for (const uid_t user : {status.st_uid, kUnknown}) {
    if (fchown(descriptor_, user, status.st_gid) == 0) break;
  }
  // Only the permission bits are passed on: a mode of 0104755 gives 0755, without the set-user-ID
  // bit.
  SetPermissions(status.st_mode & ACCESSPERMS);
}

// A failure returns 0, which is also a valid position, so only Bad tells them apart.
std::int64_t posix_file::CheckPosition(std::int64_t result, Common::LineTag where) {
  if (result >= 0) return result;
  SetError(MakeFileError(kSeekFailed, SeekFailedKey, nullptr, nullptr, where));
  return 0;
}

void posix_file::CheckChange(long result, Common::LineTag where) {
  if (result < 0) SetError(MakeFileError(kWriteFailed, WriteFailedKey, nullptr, nullptr, where));
}

void posix_file::Lock(short type, bool wait, std::uint64_t start, std::uint64_t length) {
  // Without manual locking the request is silently ignored and no error is stored.
  if (manualLock_ && !Bad()) SetError(DoLockFileHandle(descriptor_, type, wait, start, length));
}

void posix_file::LocateSector(SectorRequest& request) {
  constexpr int kSectorSize = 512;
  int blockSize = 0;
  if (ioctl(descriptor_, FIGETBSZ, &blockSize) != 0) {
    return SetError(MakeFileError(kNotSupported, NotSupportedKey));
  }
  const std::int64_t sectorsPerBlock = blockSize / kSectorSize;
  // Moving by 0 just reads the position. A failure gives 0 with an error stored, hence the test of
  // Bad.
  const std::int64_t sector = MovePosition(0) / kSectorSize;
  if (Bad()) return;
  // A block smaller than a sector makes sectorsPerBlock 0, so that test must come before the
  // division. FIBMAP takes the block number as an int, which sets the upper limit.
  if (sectorsPerBlock < 1 || sector / sectorsPerBlock > std::numeric_limits<int>::max()) {
    return SetError(NotSupported());
  }
  // In: the block of the file. Out: the block of the device, 0 for a hole.
  auto block = static_cast<std::uint32_t>(sector / sectorsPerBlock);
  if (ioctl(descriptor_, FIBMAP, &block) != 0) {
    return SetError(MakeFileError(kNotSupported, NotSupportedKey));
  }
  const std::int64_t offset = sector % sectorsPerBlock;
  // With 4096-byte blocks there are 8 sectors in each. Position 21504 is sector 42, so block 5
  // with offset 2; if that lies in device block 1000, the first sector is 8002 and 6 sectors
  // remain. A hole gives -1, still with the count.
  request.firstSector = block == 0 ? -1 : block * sectorsPerBlock + offset;
  request.sectorCount = sectorsPerBlock - offset;
}

void posix_file::SetAppendMode() {
  const int flags = fcntl(descriptor_, F_GETFL);
  // F_SETFL replaces the whole set of status flags, so the present ones are read first and kept.
  if (flags >= 0 && fcntl(descriptor_, F_SETFL, flags | O_APPEND) == 0) return;
  // errno is saved before the outer error is built. The code stays kWriteFailed whatever the
  // cause, unlike with MakeFileError.
  const Error cause = Common::MakePosixError(errno);
  SetError(Error(kWriteFailed).WithReason(cause));
}

}  // namespace File
