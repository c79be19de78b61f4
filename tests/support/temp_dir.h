#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/non_copyable.h"

namespace Testing {

// A new, empty folder that is removed with all it holds.
class TempDir : Common::NonCopyable {
 public:
  TempDir();
  ~TempDir();

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Both throw on failure. WriteFile makes the missing folders.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view content);

}  // namespace Testing
