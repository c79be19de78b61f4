#pragma once

#include <memory>

#include "file/file.h"

namespace Common {

// A file whose contents live in memory. It has no locks. Positioning never fails; a write beyond
// the end fills the gap with zeros, and what does not fit into kMaxSize is left out of the count.
// Like every file_object, used by one thread at a time.
class MemoryFile : public File::rio_file {
 public:
  static constexpr std::int64_t kMaxSize = 0x40000000;

  // Null when the file is empty. Valid until the next Write or Truncate.
  virtual const char* GetData() const = 0;
};

std::unique_ptr<MemoryFile> CreateMemoryFile();

}  // namespace Common
