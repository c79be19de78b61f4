#include "common/error/buffer.h"

#include <algorithm>

namespace Common {

bool DynamicBuffer::Write(const void* data, std::size_t length) {
  const std::size_t offset = bytes_.size();
  bytes_.resize(offset + length);
  return data == nullptr || WriteAt(offset, data, length);
}

bool DynamicBuffer::WriteAt(std::size_t offset, const void* data, std::size_t length) {
  if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
  std::copy_n(static_cast<const std::uint8_t*>(data), length, bytes_.data() + offset);
  return true;
}

}  // namespace Common
