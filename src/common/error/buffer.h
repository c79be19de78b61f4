#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Common {

// A sink for bytes.
// Not thread-safe: one thread at a time.
class Buffer {
 public:
  // Appends the bytes, or that many zero bytes when `data` is null. False on failure.
  virtual bool Write(const void* data, std::size_t length) = 0;
  // Overwrites bytes that are already written. False when they are not.
  virtual bool WriteAt(std::size_t offset, const void* data, std::size_t length) = 0;
  virtual std::size_t Size() const = 0;
  virtual ~Buffer() = default;
};

// A buffer in memory that grows as needed.
class DynamicBuffer final : public Buffer {
 public:
  bool Write(const void* data, std::size_t length) override;
  bool WriteAt(std::size_t offset, const void* data, std::size_t length) override;
  std::size_t Size() const override { return bytes_.size(); }

  std::vector<std::uint8_t> TakeBytes() { return std::exchange(bytes_, {}); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace Common
