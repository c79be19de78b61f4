#pragma once

#include <cstdint>
#include <memory>

#include "file/file_object.h"

namespace File {

// The values are stored in backup streams.
enum class EntryType : std::uint32_t {
  Regular = 0,
  CharacterDevice = 1,
  BlockDevice = 2,
  Fifo = 3,
  Socket = 4,
  SymLink = 5,
  OtherFile = 6,  // Of other platforms; handled like a regular file.
  Directory = 128,
};

// The answer for attributes, a mode, a user or a group that is not known.
inline constexpr std::uint32_t kUnknown = 0xFFFFFFFF;

// Names an entry of a directory independently of any iterator.
// Immutable after construction, so any thread may clone it.
class file_identifier {
 public:
  virtual ~file_identifier() = default;
  virtual std::unique_ptr<file_identifier> Clone() const = 0;
};

// Stands on one entry of a directory. A listing starts on its first entry and stores kNoMoreData
// when it has passed the last:
//
//   for (auto entry = dir.GetIterator(); !entry->Bad(); entry->Next()) ...
//
// While an error is stored it does not move, and only the names are answered. Returned texts live
// until Next. Times are milliseconds since the epoch. Symbolic links are not followed.
// Like every file_object, used by one thread at a time.
class dir_iterator : public virtual file_object {
 public:
  virtual void Next() = 0;

  // Past the end these give null, the empty text and null.
  virtual std::unique_ptr<file_identifier> GetIdentifier() = 0;
  virtual const char16_t* GetName() = 0;
  virtual const char* GetNarrowName() const = 0;

  virtual EntryType GetType() = 0;
  virtual std::uint64_t GetSize() = 0;
  virtual std::uint64_t GetAllocatedSize() { return GetSize(); }
  virtual std::int64_t GetModificationTime() { return 0; }
  virtual std::int64_t GetChangeTime() { return 0; }
  virtual std::int64_t GetCreationTime() { return 0; }
  virtual std::int64_t GetAccessTime() { return 0; }
  virtual std::uint32_t GetDOSAttributes() { return kUnknown; }
  virtual std::uint32_t GetMode() { return kUnknown; }
  virtual bool IsHidden() { return false; }
  virtual std::uint32_t GetUserId() { return kUnknown; }
  virtual std::uint32_t GetGroupId() { return kUnknown; }
  virtual std::uint64_t GetLinkCount() { return 1; }
  virtual std::uint32_t GetDeviceMajor() { return 0; }
  virtual std::uint32_t GetDeviceMinor() { return 0; }
  virtual std::uint64_t GetInode() { return 0; }
  // The link's text as it is stored; null when the entry is no link or the text cannot be read.
  virtual const char16_t* GetSymLinkTarget() { return nullptr; }

  // Fetch what the queries above answer from. They call these by themselves.
  virtual void StatFile() = 0;
  virtual void AcquireAllocatedSize() = 0;
};

// Whether a listing's error is its normal end rather than a failure to read on.
bool IsEndOfListing(const Common::Error& error);

}  // namespace File
