/*
 * Works on whole paths by opening a directory object and then using names inside it. The directory
 * objects store errors, which are taken after the calls and thrown; the helpers that open or check
 * a directory pass them on unchanged, while the operations on entries wrap them with the path. A
 * recursive walk alternates between EnumerateFilesInDirectory, which opens one directory, and
 * Walk, which lists it and calls back.
 */
#include "file/path_utils.h"

#include <filesystem>
#include <optional>

#include "common/text/unicode.h"
#include "file/errors.h"
#include "file/file_name.h"
#include "file/messages.h"
#include "file/posix/posix_dir.h"

namespace File {

using Common::Error;
using Common::String;
using Common::StringView;

namespace {

// Takes the directory's error: false for success, true for an absent entry; throws any other.
bool TakeAbsence(i_dir& dir) {
  // Taking the error also clears it, so the directory object can go on being used after an entry
  // proved absent.
  const Error error = dir.TakeError();
  const std::uint32_t code = error.GetCode();
  if (code == kOpenFailed || code == kNotFound || code == kEntryMissing) return true;
  error.ThrowIfFailure();
  return false;
}

bool HasEntry(i_dir& dir, StringView name) {
  // The directory itself is looked at first. If that fails, its error is the one judged, and the
  // entry is not asked for.
  dir.GetSelfIterator();
  if (!dir.Bad()) dir.GetIterator(name);
  return !TakeAbsence(dir);
}

FileInfo Describe(i_dir& dir, StringView name) {
  const String directoryPath = dir.GetFullPath();
  return {directoryPath + String(name), directoryPath, String(name)};
}

// OpenParentDir as the system does it: behind a link, ".." leads elsewhere than the text suggests.
std::unique_ptr<i_dir> OpenRealParentDir(i_dir& dir, StringView& name) {
  namespace fs = std::filesystem;
  // Computed before OpenParentDir, which cuts `name` down to its last element. If /a/b is a link
  // to /x/y, the target "../f" of a link in /a/b means /a/f in the text but /x/f on the disk. An
  // absolute target replaces the directory's path in the join.
  const fs::path real =
      (fs::path(ConvertStringToFileName(dir.GetFullPath())) / ConvertStringToFileName(name))
          .parent_path();
  auto parent = dir.OpenParentDir(name);
  std::error_code error;
  // Compares the directories themselves, not their spelling. When they differ or the comparison
  // fails, the resolved path is tried, and null is returned if that cannot be resolved either.
  if (!parent || fs::equivalent(real, ConvertStringToFileName(parent->GetFullPath()), error)) {
    return parent;
  }
  const fs::path resolved = fs::canonical(real, error);
  return error ? nullptr : std::make_unique<posix_dir>(resolved);
}

// The regular file that a link in `dir` points at. Leaves no error in the listing.
std::optional<FileInfo> FollowLink(i_dir& dir, i_dir::iterator& link) {
  StringView target = Common::ViewOf(link.GetSymLinkTarget());
  link.TakeError();
  if (target.empty()) return std::nullopt;
  const auto parent = OpenRealParentDir(dir, target);
  const auto entry = parent ? parent->GetIterator(target) : nullptr;
  if (!entry || entry->GetType() != EntryType::Regular) return std::nullopt;
  return Describe(*parent, target);
}

bool Walk(i_dir& dir, const FileCallback& callback, bool recursive, bool followLinks) {
  const auto entry = dir.GetIterator();
  dir.TakeError().ThrowIfFailure();
  for (; !entry->Bad(); entry->Next()) {
    const EntryType type = entry->GetType();
    // The error is taken, not just read: left in the iterator, it would end the loop at the next
    // test.
    if (const Error error = entry->TakeError(); error.IsFailure()) {
      if (error.GetCode() == kNotFound) continue;  // It vanished after it was listed.
      error.ThrowErrorCopy();
    }
    std::optional<FileInfo> file;
    if (type == EntryType::Regular) {
      file = Describe(dir, entry->GetName());
    } else if (type == EntryType::SymLink && followLinks) {
      file = FollowLink(dir, *entry);
    } else if (type == EntryType::Directory && recursive) {
      const String path = Describe(dir, entry->GetName()).fullPath;
      // Links are not followed below the top directory, hence the last argument. A true from any
      // depth is handed up and stops the whole walk.
      if (EnumerateFilesInDirectory(path, callback, true, false)) return true;
    }
    if (file && callback(file->name, file->fullPath)) return true;
  }
  // The iterator reports the end of the listing as an error as well, so only a different error is
  // a failure.
  if (!IsEndOfListing(entry->GetError())) throw entry->TakeError();
  return false;
}

}  // namespace

std::unique_ptr<rio_dir> OpenDirectory(StringView& path) {
  const auto current = OpenCurrentDirectory();
  auto dir = current->OpenParentDir(path);
  // The new directory's opening error is stored in `current`, the object that was asked, and not
  // in `dir`.
  current->TakeError().ThrowIfFailure();
  return dir;
}

std::unique_ptr<rio_dir> OpenDirectoryAtPath(StringView path) {
  const auto current = OpenCurrentDirectory();
  auto dir = current->OpenDir(path);
  current->TakeError().ThrowIfFailure();
  return dir;
}

void EnsureDirectoryAccessible(i_dir& dir) {
  const auto self = dir.GetSelfIterator();
  // The directory's error comes first, because the iterator may be null when the request failed.
  dir.TakeError().ThrowIfFailure();
  self->TakeError().ThrowIfFailure();
}

Error MakePathError(StringView path, Common::ErrorCode code, Common::ErrorText text,
                    const Error& cause, Common::LineTag where) {
  return Error(code, text, {{"path", path}}, where).WithReason(cause);
}

// The handler of a function try block can still use the parameters but not the locals, so it
// reports `path` as it was given.
FileInfo StatFile(StringView path) try {
  StringView name = path;
  const auto dir = OpenDirectory(name);
  EnsureDirectoryAccessible(*dir);
  const auto entry = dir->GetIterator(name);
  dir->TakeError().ThrowIfFailure();
  return Describe(*dir, entry->GetName());
} catch (const Error& error) {
  throw MakePathError(path, kStatFailed, StatFailedKey, error);
}

bool DirectoryExist(StringView path) try {
  const auto dir = OpenDirectoryAtPath(path);
  dir->GetSelfIterator();
  // A missing path is tested before TakeAbsence, which would throw it instead of counting it as
  // absence.
  return dir->GetError().GetCode() != kPathMissing && !TakeAbsence(*dir);
} catch (const Error& error) {
  throw MakePathError(path, kDirectoryCheckFailed, DirectoryCheckFailedKey, error);
}

bool FileExist(StringView path) try {
  StringView name = path;
  const auto dir = OpenDirectory(name);
  return HasEntry(*dir, name);
} catch (const Error& error) {
  throw MakePathError(path, kStatFailed, FileCheckFailedKey, error);
}

void DeleteFile(StringView path) try {
  StringView name = path;
  const auto dir = OpenDirectory(name);
  if (!HasEntry(*dir, name)) return;
  dir->Remove(name);
  dir->TakeError().ThrowIfFailure();
} catch (const Error& error) {
  throw MakePathError(path, kFileNotDeleted, FileNotDeletedKey, error);
}

bool EnumerateFilesInDirectory(StringView path, const FileCallback& callback, bool recursive,
                               bool followLinks) {
  String reportedPath(path);
  try {
    const auto dir = OpenDirectoryAtPath(path);
    reportedPath = dir->GetFullPath();
    EnsureDirectoryAccessible(*dir);
    // Each level of a recursive walk wraps the error again, so the chain of reasons leads from the
    // top directory down to the one that failed. Exceptions other than Common::Error pass through
    // unwrapped.
    return Walk(*dir, callback, recursive, followLinks);
  } catch (const Error& error) {
    throw MakePathError(reportedPath, kEnumerationFailed, EnumerationFailedKey, error);
  }
}

String JoinPath(StringView path, StringView name) {
  String joined(path);
  if (!joined.ends_with(u'/')) joined += u'/';
  joined += name;
  return joined;
}

// Without a '/', rfind gives npos, and npos + 1 wraps to 0, so the whole text is returned. "a/b/"
// gives an empty name.
String ExtractFileName(StringView path) { return String(path.substr(path.rfind(u'/') + 1)); }

String GetExecutablePath() {
  std::error_code ignored;
  String path;
  // On failure read_symlink returns an empty path and sets the error code, which leaves nothing to
  // convert.
  Common::ConvertFromLocalCodePage(
      path, std::filesystem::read_symlink("/proc/self/exe", ignored).native());
  return path;
}

}  // namespace File
