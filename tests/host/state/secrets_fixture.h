// What the tests of the key's custody and of the state's files share.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/non_copyable.h"
#include "host/state/file_calls.h"
#include "host/state/secrets.h"
#include "host/state/state_folder.h"
#include "tests/support/temp_dir.h"

namespace Host {

namespace fs = std::filesystem;

// The faults that a test puts in the file seam, for as long as it lives.
class ScopedFaults : Common::NonCopyable {
 public:
  explicit ScopedFaults(FileFaults faults) { SetFileFaults(std::move(faults)); }
  ~ScopedFaults() { SetFileFaults({}); }
};

// A call of the seam.
struct Call {
  FileCall call;
  fs::path path;
  friend bool operator==(const Call&, const Call&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Call& call) {
  constexpr const char* kNames[] = {"write", "sync", "link", "rename", "make", "open", "map"};
  return out << kNames[static_cast<int>(call.call)] << ' ' << call.path;
}

// The calls of the seam that `action` makes, in their order.
inline std::vector<Call> CallsOf(const std::function<void()>& action) {
  std::vector<Call> calls;
  const ScopedFaults recorder([&calls](FileCall call, const fs::path& path) {
    calls.push_back({call, path});
    return 0;
  });
  action();
  return calls;
}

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
