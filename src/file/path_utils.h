// Operations on whole paths, for callers that hold no directory object. Failures are thrown.
//
// A relative path starts at OpenCurrentDirectory. ".." is resolved in the text, not on the disk.
// Thread-safe.
#pragma once

#include <functional>
#include <memory>

#include "file/dir.h"

namespace File {

// These three throw the directory object's error unchanged. Opening does not touch the disk.

// The directory that holds the path's last element, which is left in `path`.
std::unique_ptr<rio_dir> OpenDirectory(Common::StringView& path);
std::unique_ptr<rio_dir> OpenDirectoryAtPath(Common::StringView path);
void EnsureDirectoryAccessible(i_dir& dir);

// An error with the UTF-16 field "path".
Common::Error MakePathError(Common::StringView path, Common::ErrorCode code, Common::ErrorText text,
                            const Common::Error& cause = {},
                            Common::LineTag where = Common::LineTag::Here());

struct FileInfo {
  Common::String fullPath;
  Common::String directoryPath;  // Ends with '/'.
  Common::String name;
};

// Throws kStatFailed.
FileInfo StatFile(Common::StringView path);

// Both are true for an entry of any kind. A failure other than its absence is thrown, as
// kDirectoryCheckFailed and kStatFailed.
bool DirectoryExist(Common::StringView path);
bool FileExist(Common::StringView path);

// A missing file is no failure. Throws kFileNotDeleted.
void DeleteFile(Common::StringView path);

// Returns true to stop the walk.
using FileCallback =
    std::function<bool(const Common::String& name, const Common::String& fullPath)>;

// Calls back for each regular file; true when the callback stopped the walk. With `followLinks`, a
// link in the top directory that points straight at a regular file delivers that file's name and
// path. Throws kEnumerationFailed, also around a Common::Error of the callback.
bool EnumerateFilesInDirectory(Common::StringView path, const FileCallback& callback,
                               bool recursive, bool followLinks);

// Puts a '/' between the two unless the path ends with one, so an empty path gives "/name".
Common::String JoinPath(Common::StringView path, Common::StringView name);

// This platform needs no conversion.
inline Common::String ToSystemPath(Common::StringView path) { return Common::String(path); }

// The text after the last '/'.
Common::String ExtractFileName(Common::StringView path);

// Empty when the system does not tell.
Common::String GetExecutablePath();

}  // namespace File
