#pragma once

#include <cstdint>
#include <vector>

#include "common/error/line_tag.h"

namespace Core {

// Tells the object store who is asking. Callers write `Common::LineTag::Here()` for it.
// A value: any thread may read it while no thread changes it.
struct EntryPoint {
  // NOLINTNEXTLINE(google-explicit-constructor)
  EntryPoint(const Common::LineTag& site) : tag(site.tag), file(site.file), line(site.line) {}

  std::uint64_t tag;
  const char* file;  // Lives as long as the caller's module.
  std::uint32_t line;
  std::vector<unsigned char> data;  // The plug-in leaves it empty.
};

}  // namespace Core
