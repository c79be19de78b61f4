// The one seam through which every making, opening, mapping, write, sync, link and rename of a
// state folder's files and folders passes, those of SQLite included, so that a test can fail any of
// them as the system would: a full disk or inode table, a quota, a file system remounted read-only,
// an I/O error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/non_copyable.h"
#include "host/state/file_id.h"

namespace Host {

enum class FileCall {
  kWrite,  // Of bytes, or a truncation.
  kSync,   // Of a file or of a folder.
  kLink,
  kRename,
  kMake,  // Of a file or a folder.
  kOpen,  // Of a file or a folder that is there.
  kMap,   // Of SQLite's shared memory.
};

// The errno with which the call of that kind on `path` is to fail, as a test put in, or 0 where it
// is to run. Each of the functions below asks it first; so does the state file's SQLite.
int InjectedFault(FileCall call, const std::filesystem::path& path);

// Each returns a descriptor that the caller owns, or -1 with errno set.
//
// What is there: `flags` hold no O_CREAT.
int OpenFile(const std::filesystem::path& path, int flags);
// These make what is not there with the one maker (Common::MakeEntry): the running user's alone,
// files 0600 and folders 0700 whatever the umask, and with no ACL from the moment it exists,
// whatever the folder passes on. A file is opened with `flags`, a folder with O_PATH.
int MakeFile(const std::filesystem::path& path, int flags);
int MakeFolder(const std::filesystem::path& path);
// A file of a name of its own, which takes the place of the six X that end `path`, as mkostemp
// makes it, opened for reading and writing.
int MakeDraft(std::string& path);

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

// What the calls above give a path while one of these lives, from any thread of the process: a
// made file, folder or draft, and the path that a link or a rename gives a file, each with the file
// that it named then. What another process puts at such a path later is another file, so that a
// start that takes back what it made can leave that one alone. Thread-safe.
class MadeEntries : Common::NonCopyable {
 public:
  struct Entry {
    std::filesystem::path path;
    FileId id;
  };

  MadeEntries();
  ~MadeEntries();

  // In the order in which they were made.
  std::vector<Entry> List() const;
};

// What a test puts in: it is asked before each call, may act as another process would, and answers
// the errno that fails the call or 0. It must not write through this seam itself. Empty, none.
// Thread-safe.
using FileFaults = std::function<int(FileCall, const std::filesystem::path&)>;
void SetFileFaults(FileFaults faults);

}  // namespace Host
