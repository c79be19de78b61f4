#pragma once

#include <sys/stat.h>

namespace Host {

// What names a file: the same device and inode.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;

  static FileId Of(const struct stat& status) { return {status.st_dev, status.st_ino}; }
  friend bool operator==(const FileId&, const FileId&) = default;
};

}  // namespace Host
