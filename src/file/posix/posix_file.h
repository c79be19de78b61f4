#pragma once

#include <cstdint>

#include "file/file.h"

namespace File {

struct SectorRequest;

// One open descriptor. Opened by a posix_dir.
//
// Its locks are the system's record locks: they order processes, not threads, and closing any
// descriptor of a file drops all that the process holds on it.
class posix_file final : public rio_file {
 public:
  // Takes over a descriptor of LinuxExOpen. Without `manualLock` the range locks do nothing.
  posix_file(int descriptor, bool manualLock) : descriptor_(descriptor), manualLock_(manualLock) {}
  ~posix_file() override;

  // An interrupted read is reported, not repeated.
  std::size_t Read(void* buffer, std::size_t size) override;
  std::size_t Write(const void* data, std::size_t size) override;
  void Flush() override;
  void Truncate(std::uint64_t size) override;
  std::int64_t SetPosition(std::int64_t offset) override;
  std::int64_t MovePosition(std::int64_t offset) override;
  std::int64_t SeekEnd(std::int64_t offset) override;
  void LockShared(std::uint64_t start, std::uint64_t length, bool wait) override;
  void LockExclusive(std::uint64_t start, std::uint64_t length, bool wait) override;
  void Unlock(std::uint64_t start, std::uint64_t length) override;
  void IOCTL(control_request& request) override;

  void SetPermissions(std::uint32_t mode);
  // For a file that is to replace `other`: takes on its permission bits, and its owner and its
  // group as far as that is allowed.
  void CopyAccessFrom(const posix_file& other);

  int GetDescriptor() const { return descriptor_; }

 private:
  std::int64_t CheckPosition(std::int64_t result, Common::LineTag where = Common::LineTag::Here());
  void CheckChange(long result, Common::LineTag where = Common::LineTag::Here());
  void Lock(short type, bool wait, std::uint64_t start, std::uint64_t length);
  void LocateSector(SectorRequest& request);
  void SetAppendMode();

  const int descriptor_;
  const bool manualLock_;
};

// `type` is F_RDLCK, F_WRLCK or F_UNLCK. Fails with kLockNotGranted.
Common::Error DoLockFileHandle(int descriptor, short type, bool wait, std::uint64_t start,
                               std::uint64_t length);

}  // namespace File
