// Reading and writing whole files. Failures are thrown, with the path in the field "path".
// Calls on one path are not ordered among the threads of a process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "common/text/string.h"
#include "file/file.h"

namespace Core {

// Bytes that all copies share.
struct SizedBuffer {
  std::string_view View() const { return {data.get(), size}; }

  std::shared_ptr<char[]> data;  // Null when there are none.
  std::size_t size = 0;
};

}  // namespace Core

namespace File {

// Creates the file, or empties it in place, writes the bytes and flushes them to the disk.
//
// Without `permissions` a new file gets 0644 less the umask and an existing one keeps its own. With
// them the file has exactly those before the first byte is written.
//
// Throws kFileNotCreated or kFileNotWritten, or the directory's own error when that is missing.
void WriteBinaryFile(Common::StringView path, const void* data, std::size_t size,
                     std::optional<std::uint32_t> permissions = std::nullopt);

// `fullPath` receives the absolute path as soon as it is known. Throws kFileNotOpened.
std::unique_ptr<ri_file> OpenFileI(Common::StringView path, Common::String& fullPath,
                                   bool manualLock);

// For files below 2 GiB. Throws kFileNotOpened, kFileSizeUnknown, kFileTooLarge or kFileNotRead.
Core::SizedBuffer ReadBinaryFile(Common::StringView path);

}  // namespace File
