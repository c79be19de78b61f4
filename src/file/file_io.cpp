/*
 * Moves whole files between memory and disk. OpenDirectory splits a path into a directory object
 * and the last element, the directory is checked, and the file is opened or created inside it.
 * Those objects store their failures instead of throwing, so the code here takes the stored error
 * and throws it with the path attached.
 */
#include "file/file_io.h"

#include "file/errors.h"
#include "file/messages.h"
#include "file/path_utils.h"
#include "file/posix/posix_file.h"

namespace File {

using Common::String;
using Common::StringView;

void WriteBinaryFile(StringView path, const void* data, std::size_t size,
                     std::optional<std::uint32_t> permissions) {
  StringView name = path;
  const auto dir = OpenDirectory(name);
  EnsureDirectoryAccessible(*dir);

  const access_rights access{permissions.value_or(0)};
  const auto file = dir->Create(name, false, permissions ? &access : nullptr);
  // An existing file keeps its old mode and a new one loses the umask's bits, so the mode is set
  // again: 0666 under a umask of 022 would otherwise stay 0644.
  if (file && permissions) dynamic_cast<posix_file&>(*file).SetPermissions(*permissions);
  if (!file || file->Bad()) {
    throw MakePathError(path, kFileNotCreated, FileNotCreatedKey,
                        file ? file->TakeError() : dir->TakeError());
  }

  const bool complete = file->Write(data, size) == size;
  if (complete) file->Flush();
  if (!complete || file->Bad()) {
    throw MakePathError(path, kFileNotWritten, FileNotWrittenKey, file->TakeError());
  }
}

std::unique_ptr<ri_file> OpenFileI(StringView path, String& fullPath, bool manualLock) {
  const String given(path);  // `path` may be a view of `fullPath`.
  fullPath = given;
  try {
    StringView name = given;
    const auto dir = OpenDirectory(name);
    // Set before the first check that touches the disk, so that a failure below is reported with
    // the absolute path.
    fullPath = dir->GetFullPath() + String(name);
    EnsureDirectoryAccessible(*dir);
    auto file = dir->OpenRead(name, manualLock);
    dir->TakeError().ThrowIfFailure();
    return file;
  } catch (const Common::Error& error) {
    throw MakePathError(fullPath, kFileNotOpened, FileNotOpenedKey, error);
  }
}

Core::SizedBuffer ReadBinaryFile(StringView path) {
  constexpr std::uint64_t kMaxSize = 0x7FFFFFFF;
  String fullPath;
  const auto file = OpenFileI(path, fullPath, false);
  const std::uint64_t size = file->GetSize();
  if (file->Bad()) {
    throw MakePathError(fullPath, kFileSizeUnknown, FileSizeUnknownKey, file->TakeError());
  }
  if (size == 0) return {};
  if (size > kMaxSize) throw MakePathError(fullPath, kFileTooLarge, FileTooLargeKey);

  Core::SizedBuffer buffer{std::make_unique_for_overwrite<char[]>(size), size};
  // A file that shrank after GetSize gives a short count without an error and fails here too; one
  // that grew is read up to the old size.
  if (file->Read(buffer.data.get(), size) < size || file->Bad()) {
    throw MakePathError(fullPath, kFileNotRead, FileNotReadKey, file->TakeError());
  }
  return buffer;
}

}  // namespace File
