// The typed byte streams in which one directory entry is backed up. All numbers are little-endian.
#pragma once

#include <bit>
#include <cstdint>

#include "file/dir_iterator.h"

namespace File {

// Records are read and written as they lie in memory.
static_assert(std::endian::native == std::endian::little);

// A backup writes its kinds in ascending order.
enum class StreamKind : std::uint8_t {
  Attributes = 1,          // u32.
  WindowsStream = 2,       // Records that begin with a WindowsStreamHeader. Only restored.
  ForeignContents = 3,     // Of another platform. Neither written nor restored.
  Contents = 4,            // The file's bytes.
  Times = 5,               // StreamTimes. Not written for directories.
  UnixInfo = 6,            // UnixInfoHeader.
  ExtendedAttributes = 7,  // Records that begin with an XattrHeader.
  InodeFlags = 8,          // u32. Not restored.
  AttributeValue = 10,     // u32.
};

inline constexpr std::uint32_t kDirectoryAttribute = 0x10;

// Milliseconds since the epoch; 0 when unknown.
struct StreamTimes {
  std::int64_t modification = 0;
  std::int64_t creation = 0;
};

// For a device DeviceNumbers follow. For a symbolic link a u16 length follows, then that many
// UTF-16 units of the target, then a terminator.
struct UnixInfoHeader {
  std::uint32_t size = 0;  // Of the whole record.
  EntryType type = EntryType::Regular;
  std::uint32_t user = kUnknown;
  std::uint32_t group = kUnknown;
  std::uint32_t mode = kUnknown;
};

struct DeviceNumbers {
  std::uint32_t deviceMajor = 0;
  std::uint32_t deviceMinor = 0;
};

// The name and the value follow.
struct [[gnu::packed]] XattrHeader {
  std::uint16_t nameSize = 0;  // With its terminator.
  std::uint64_t valueSize = 0;
};

// The name and the data follow.
struct [[gnu::packed]] WindowsStreamHeader {
  static constexpr std::uint32_t kData = 1;
  static constexpr std::uint32_t kSparseBlock = 9;  // Its data begin with an i64 offset.

  std::uint32_t id = 0;
  std::uint32_t attributes = 0;
  std::int64_t size = 0;
  std::uint32_t nameSize = 0;
};

static_assert(sizeof(UnixInfoHeader) == 20 && sizeof(XattrHeader) == 10 &&
              sizeof(WindowsStreamHeader) == 20);

}  // namespace File
