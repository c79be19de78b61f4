// The service's view of the machine's files: ComponentId::FileManager.
#pragma once

#include <cstdint>
#include <vector>

#include "common/credentials.h"
#include "common/error/error.h"

namespace FileManagement {

// What the two type numbers mean is the service's business.
struct FileSystemEntry {
  Common::String name;
  std::uint64_t size = 0;
  bool hidden = false;
  std::uint32_t type = 0;
  std::uint64_t extendedType = 0;
};

enum class ListMode : std::uint32_t { AllEntries = 2 };

// Thread-safe.
class FileManager {
 public:
  virtual ~FileManager() = default;

  virtual Common::Error ListFolder(const Common::String& path,
                                   const Common::Credentials& credentials, ListMode mode,
                                   std::vector<FileSystemEntry>& entries) = 0;
};

}  // namespace FileManagement
