#pragma once

#include <string_view>

#include "file/memory_file.h"

namespace Fuzz {

// Ready to be read.
inline std::unique_ptr<Common::MemoryFile> FileOf(std::string_view bytes) {
  auto file = Common::CreateMemoryFile();
  file->Write(bytes.data(), bytes.size());
  file->Rewind();
  return file;
}

}  // namespace Fuzz
