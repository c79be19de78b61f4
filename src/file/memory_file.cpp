/*
 * Keeps a file's contents in a std::string beside a separate position. Seek sets the position for
 * reads, writes and positioning calls, while growing and cutting go through Resize, which stores a
 * failed allocation as the file's error.
 */
#include "file/memory_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "file/errors.h"
#include "file/messages.h"

namespace Common {
namespace {

class StringFile final : public MemoryFile {
 public:
  std::size_t Read(void* buffer, std::size_t size) override {
    // Seek accepts any offset, so the position may be negative or past the end; std::string::copy
    // would throw for both.
    if (Bad() || size == 0 || position_ < 0 || position_ >= std::ssize(contents_)) return 0;
    const std::size_t count = contents_.copy(static_cast<char*>(buffer), size, position_);
    Seek(position_, count);
    return count;
  }

  std::size_t Write(const void* data, std::size_t size) override {
    if (Bad() || size == 0 || position_ < 0 || position_ >= kMaxSize) return 0;
    // At position 0x3FFFFFFE, a write of 5 bytes stores 2 and returns 2.
    const std::size_t count = std::min<std::size_t>(size, kMaxSize - position_);
    const std::size_t end = position_ + count;
    // With 3 bytes stored and the position at 10, writing 2 bytes resizes to 12 and leaves zeros
    // at 3 to 9. If that fails, contents and position are unchanged.
    if (end > contents_.size() && !Resize(end)) return 0;
    std::memcpy(contents_.data() + position_, data, count);
    Seek(position_, count);
    return count;
  }

  void Truncate(std::uint64_t size) override {
    if (Bad()) return;
    if (size > kMaxSize) return SetError({File::kWriteFailed, File::MemoryFileTooLargeKey});
    Resize(size);
  }

  std::uint64_t GetSize() override { return contents_.size(); }
  std::int64_t SetPosition(std::int64_t offset) override { return Seek(0, offset); }
  std::int64_t MovePosition(std::int64_t offset) override { return Seek(position_, offset); }
  std::int64_t SeekEnd(std::int64_t offset) override { return Seek(contents_.size(), offset); }
  const char* GetData() const override { return contents_.empty() ? nullptr : contents_.data(); }

 private:
  // Unsigned, so that a sum out of range wraps instead of being undefined.
  std::int64_t Seek(std::uint64_t base, std::uint64_t offset) {
    // A negative offset wraps to the right result: base 10 and offset -3 give 7.
    return position_ = static_cast<std::int64_t>(base + offset);
  }

  bool Resize(std::size_t size, LineTag where = LineTag::Here()) {
    try {
      contents_.resize(size);
      return true;
    } catch (const std::bad_alloc&) {
      SetError({File::kOutOfResources, File::OutOfResourcesKey, where});
      return false;
    }
  }

  std::string contents_;
  std::int64_t position_ = 0;
};

}  // namespace

std::unique_ptr<MemoryFile> CreateMemoryFile() { return std::make_unique<StringFile>(); }

}  // namespace Common
