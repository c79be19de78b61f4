// The one seam through which every write, sync, link and rename of a state folder's files passes,
// those of SQLite included, so that a test can fail any of them as the system would: a full disk,
// an I/O error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

namespace Host {

enum class FileCall {
  kWrite,  // Of bytes, or a truncation.
  kSync,   // Of a file or of a folder.
  kLink,
  kRename,
};

// The errno with which the call of that kind on `path` is to fail, as a test put in, or 0 where it
// is to run. Each of the functions below asks it first; so does the state file's SQLite.
int InjectedFault(FileCall call, const std::filesystem::path& path);

// Each returns false, with errno set, where it failed.
//
// All of the bytes, or a failure.
bool WriteFile(int descriptor, std::span<const std::uint8_t> bytes,
               const std::filesystem::path& path);
bool SyncFile(int descriptor, const std::filesystem::path& path);
// Never over a file that is there.
bool LinkFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Over whatever file is there.
bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// What a test puts in: it is asked before each call, may act as another process would, and answers
// the errno that fails the call or 0. It must not write through this seam itself. Empty, none.
// Thread-safe.
using FileFaults = std::function<int(FileCall, const std::filesystem::path&)>;
void SetFileFaults(FileFaults faults);

}  // namespace Host
