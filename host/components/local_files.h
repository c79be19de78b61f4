#pragma once

#include "rest/file_system/file_manager.h"

namespace Host {

// Lists the machine's real folders, by name. The empty path holds one entry, "/". A name that
// begins with a dot is hidden, and a link counts as what it leads to.
// Keeps no state, so it is thread-safe.
class LocalFiles final : public FileManagement::FileManager {
 public:
  enum Type : std::uint32_t { kOther = 0, kFile = 1, kFolder = 2 };

  Common::Error ListFolder(const Common::String& path, const Common::Credentials& credentials,
                           FileManagement::ListMode mode,
                           std::vector<FileManagement::FileSystemEntry>& entries) override;
};

}  // namespace Host
