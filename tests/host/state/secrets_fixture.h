// What the tests of the key's custody share.
#pragma once

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "host/state/secrets.h"
#include "host/state/state_folder.h"
#include "tests/support/temp_dir.h"

namespace Host {

namespace fs = std::filesystem;

// A state folder whose secrets hold "kept", and its key as the file holds it.
struct FolderWithASecret {
  FolderWithASecret() {
    StateFolder state(folder.Path());
    Secrets(state).Set("kept", "open sesame");
    key = Testing::ReadFile(file);
  }

  const Testing::TempDir folder;
  const fs::path file = folder / "secrets.key";
  std::string key;
};

// The copy of the key that a line names after "in", with what it says to do: move `file` aside
// where it is there, then the copy in its place. Empty if none, or if the line says otherwise.
inline fs::path KeptCopyIn(const std::string& line, const fs::path& file, std::string_view words) {
  const std::regex named(std::string(words) +
                         " in (\\S+\\.kept-[0-9a-f]{16}): (move (\\S+) aside, then )?" +
                         "run: mv (\\S+) (\\S+)$");
  std::smatch match;
  std::error_code error;
  const bool there = fs::exists(fs::symlink_status(file, error));
  if (!std::regex_search(line, match, named) || match[2].matched != there ||
      (there && match[3] != file.string()) || match[4] != match[1] || match[5] != file.string()) {
    return {};
  }
  return match[1].str();
}

inline std::vector<fs::path> KeptCopies(const fs::path& folder) {
  std::vector<fs::path> copies;
  for (const fs::path& entry : fs::directory_iterator(folder)) {
    if (entry.filename().string().starts_with("secrets.key.kept-")) copies.push_back(entry);
  }
  std::ranges::sort(copies);
  return copies;
}

}  // namespace Host
