#include "host/components/local_files.h"

#include <algorithm>
#include <filesystem>

#include "common/errors.h"
#include "common/text/utf8.h"
#include "file/errors.h"

namespace Host {
namespace {

using FileManagement::FileSystemEntry;

// An entry that cannot be examined, or has just gone, is listed by its name alone.
FileSystemEntry Describe(const std::filesystem::directory_entry& file) {
  FileSystemEntry entry{.name = Common::ToUtf16String(file.path().filename().native())};
  entry.hidden = entry.name.starts_with(u'.');
  std::error_code error;
  if (file.is_directory(error)) {
    entry.type = LocalFiles::kFolder;
  } else if (const std::uintmax_t size = file.file_size(error); !error) {
    entry.type = LocalFiles::kFile;
    entry.size = size;
  }
  return entry;
}

}  // namespace

Common::Error LocalFiles::ListFolder(const Common::String& path, const Common::Credentials&,
                                     FileManagement::ListMode,
                                     std::vector<FileSystemEntry>& entries) {
  if (path.empty()) {
    entries = {{.name = u"/", .type = kFolder}};
    return {};
  }
  entries.clear();
  std::error_code error;
  for (std::filesystem::directory_iterator file(Common::ConvertToUtf8(path), error), end;
       !error && file != end; file.increment(error)) {
    entries.push_back(Describe(*file));
  }
  std::ranges::sort(entries, {}, &FileSystemEntry::name);

  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
    return {File::kNotFound, u"There is no folder '" + path + u"'."};
  return error ? Common::MakePosixError(error.value()) : Common::Error();
}

}  // namespace Host
