// The views of a file: i for input, o for output, s for sized, r for random access.
//
// A file's error is sticky: until it is taken, nothing is read, written, flushed, cut or locked.
// Positioning goes on working.
//
// Like every file_object, a file is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file/file_object.h"

namespace File {

class i_file : public virtual file_object {
 public:
  // The number of bytes read. Fewer than `size` means the end of the file, or an error.
  virtual std::size_t Read(void* buffer, std::size_t size) = 0;
};

class o_file : public virtual file_object {
 public:
  // The number of bytes written. A full disk gives a short count and no error; see WriteExact.
  virtual std::size_t Write(const void* data, std::size_t size) = 0;
  virtual void Flush() {}
};

class sized_file : public virtual file_object {
 public:
  virtual std::int64_t Rewind() = 0;
  virtual std::uint64_t GetSize() = 0;
};

// The positioning operations return the new position.
//
// A lock's length of 0 reaches to the end of the file and beyond. A file that has no locks stores
// kNotSupported.
class raccess_file : public virtual sized_file {
 public:
  std::int64_t Rewind() override { return SetPosition(0); }
  std::uint64_t GetSize() override;
  virtual std::int64_t SetPosition(std::int64_t offset) = 0;
  virtual std::int64_t MovePosition(std::int64_t offset) = 0;
  virtual std::int64_t SeekEnd(std::int64_t offset) = 0;
  virtual void Unlock(std::uint64_t start, std::uint64_t length);
};

class si_file : public i_file, public virtual sized_file {};

class ri_file : public si_file, public virtual raccess_file {
 public:
  virtual void LockShared(std::uint64_t start, std::uint64_t length, bool wait);
};

class ro_file : public o_file, public virtual raccess_file {
 public:
  // Cuts the file, or extends it with zeros. The position stays.
  virtual void Truncate(std::uint64_t size) = 0;
  virtual void LockExclusive(std::uint64_t start, std::uint64_t length, bool wait);
};

class rio_file : public ri_file, public ro_file {};

// Read and Write for which a short count is an error: kNoMoreData and kNoSpace.
void ReadExact(i_file& file, void* buffer, std::size_t size);
void WriteExact(o_file& file, const void* data, std::size_t size);

}  // namespace File
