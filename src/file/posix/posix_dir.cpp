/*
 * Turns names, listed entries and identifiers into paths, makes directory objects from them, and
 * answers questions about the directory's own path and file system. GetPath is the common way in:
 * it picks the NarrowName overload for the form it is given, joins the result to path_ and stores
 * success or failure in this object. Directory objects are made from text alone, so a missing
 * directory shows up only when it is used.
 */
#include "file/posix/posix_dir.h"

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>

#include "common/system/process.h"
#include "file/errors.h"
#include "file/file_name.h"
#include "file/messages.h"
#include "file/posix/iterators.h"
#include "file/posix/posix_error.h"

namespace File {

using Common::StringView;

namespace {

// An empty name is valid and gives empty bytes; only a name that becomes empty in the conversion
// is refused.
std::optional<std::string> NarrowName(StringView name) {
  std::string bytes = ConvertStringToFileName(name);
  // A name that is lost or cut short in the conversion would stand for another entry.
  if (bytes.empty() != name.empty() || name.find(u'\0') != StringView::npos) return std::nullopt;
  return bytes;
}

// Takes just the name, so the entry is looked up below this directory, whichever one the iterator
// was listing.
std::optional<std::string> NarrowName(const dir_iterator* entry) {
  const bool usable = dynamic_cast<const posix_dir::stat_iterator*>(entry) != nullptr &&
                      !entry->Bad() && entry->GetNarrowName() != nullptr;
  if (!usable) return std::nullopt;
  return entry->GetNarrowName();
}

std::optional<std::string> NarrowName(const file_identifier* identifier) {
  const std::string_view name = the_identifier::NameOf(identifier);
  // An empty name would mean this directory itself, so a null or foreign identifier has to fail
  // here.
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

}  // namespace

std::optional<std::string> posix_dir::GetPath(const entry_ref& entry, Common::ErrorCode failure,
                                              Common::LineTag where) {
  if (const auto name = std::visit([](auto form) { return NarrowName(form); }, entry.value)) {
    std::string path = path_;
    Common::NormalizePath(path, *name);
    if (!path.empty()) {
      SetError({});
      return path;
    }
  }
  SetError({failure, BadNameKey, where});
  return std::nullopt;
}

std::optional<std::string> posix_dir::GetPathUnlessLink(StringView name, Common::LineTag where) {
  auto path = GetPath(name, kOpenFailed, where);
  if (!path) return std::nullopt;
  struct stat status {};
  if (lstat(path->c_str(), &status) != 0) {
    SetError(MakeFileError(kReadFailed, ReadFailedKey, path->c_str(), nullptr, where));
  } else if (S_ISLNK(status.st_mode)) {
    SetError(NotSupported(where));
  }
  // GetPath has just stored success, so an error can only come from the branches above.
  return Bad() ? std::nullopt : path;
}

std::string posix_dir::GetPrefix() const {
  // "/var/log" becomes "/var/log/", while "/" stays as it is. An empty path stays empty too, since
  // a slash would turn it into the root.
  return path_.empty() || path_ == "/" ? path_ : path_ + '/';
}

rio_dir* posix_dir::NewDir(const entry_ref& entry) {
  auto path = GetPath(entry, kOpenFailed);
  return path ? new posix_dir(std::move(*path)) : nullptr;
}

rio_dir* posix_dir::NewParentDir(StringView& name) {
  // For "a/b/c" the length is 4: the directory is made for "a/b/" and the name becomes "c". For
  // "c" it is 0, so the empty name yields this directory again. On failure the name is left whole.
  const std::size_t length = name.rfind(u'/') + 1;  // 0 when there is none.
  rio_dir* const dir = NewDir(name.substr(0, length));
  if (dir != nullptr) name.remove_prefix(length);
  return dir;
}

rio_dir* posix_dir::NewSpecialDir(SpecialDir id) {
  switch (id) {
    case SpecialDir::VarLib:
      return new posix_dir(Common::SystemPath("/var/lib"));
    case SpecialDir::Temp:
      return new posix_dir(Common::SystemPath("/tmp"));
    case SpecialDir::VarLog:
      return new posix_dir(Common::SystemPath("/var/log"));
    case SpecialDir::Home:
    case SpecialDir::UserData: {
      const std::string_view home = Common::ViewOf(std::getenv("HOME"));
      // A relative HOME would change its meaning with the working directory, so it counts as none.
      if (home.starts_with('/')) return new posix_dir(std::string(home));
      SetError({kOpenFailed, NoHomeDirectoryKey});
      return nullptr;
    }
  }
  return rio_dir::NewSpecialDir(id);
}

const char16_t* posix_dir::GetFullPath() {
  // Ends in a slash because it is built from the prefix. path_ is const, so the cached text cannot
  // go stale.
  if (fullPath_.empty()) fullPath_ = ConvertFileNameToString(GetPrefix());
  return fullPath_.c_str();
}

DirRelation posix_dir::CompareDirs(const i_dir& other) const {
  const auto* const posix = dynamic_cast<const posix_dir*>(&other);
  if (posix == nullptr || !posix->path_.starts_with(path_)) return DirRelation::Unrelated;
  if (posix->path_.size() == path_.size()) return DirRelation::Same;
  // A shared beginning is not enough: "/var/log" lies below "/var", but "/variable" has an "i"
  // where the slash would be. The other path is longer here, so the index is in range.
  const bool atBoundary = path_.empty() || path_.back() == '/' || posix->path_[path_.size()] == '/';
  return atBoundary ? DirRelation::Below : DirRelation::Unrelated;
}

drive_size posix_dir::GetDriveSize() {
  struct statfs status {};
  if (statfs(path_.c_str(), &status) != 0) {
    SetError(MakeFileError(kReadFailed, ReadFailedKey, path_.c_str()));
    return {};
  }
  const std::uint64_t blockSize = status.f_bsize;
  // statfs succeeded, so errno says nothing about a block size of 0; the error is built without
  // it, and the sizes returned are all 0.
  SetError(blockSize != 0 ? Common::Error()
                          : Common::Error(kReadFailed, ReadFailedKey, {{"path", path_}}));
  return {status.f_blocks * blockSize, status.f_bfree * blockSize, status.f_bavail * blockSize};
}

std::unique_ptr<rio_dir> OpenCurrentDirectory() {
  // A plain array, so that static destructors may still open files.
  static const auto path = [] {
    using Buffer = std::array<char, PATH_MAX>;
    Buffer buffer{};
    // If getcwd fails, the rest of the array is zero, so the path reads "/".
    return getcwd(buffer.data(), buffer.size()) != nullptr ? buffer : Buffer{'/'};
  }();
  return std::make_unique<posix_dir>(path.data());
}

}  // namespace File
