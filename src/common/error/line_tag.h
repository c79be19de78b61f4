#pragma once

#include <cstdint>

namespace Common {

// A source location. All fields are zero for "nowhere".
// Immutable, so any thread may read it.
struct LineTag {
  // The caller's location. A function that makes an error on behalf of its caller takes
  // `LineTag where = LineTag::Here()` and passes it on.
  static constexpr LineTag Here(const char* file = __builtin_FILE(),
                                const char* function = __builtin_FUNCTION(),
                                std::uint32_t line = __builtin_LINE()) {
    std::uint64_t hash = 0xCBF29CE484222325;  // FNV-1a.
    for (const char* c = file; *c != '\0'; ++c) {
      hash = (hash ^ static_cast<unsigned char>(*c)) * 0x100000001B3;
    }
    return {hash + line, file, function, line};
  }

  std::uint64_t tag = 0;           // Distinct for each site.
  const char* file = nullptr;      // Relative to src/; lives as long as the module.
  const char* function = nullptr;  // Lives as long as the module.
  std::uint32_t line = 0;
};

}  // namespace Common
