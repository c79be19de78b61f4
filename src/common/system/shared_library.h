#pragma once

#include <cstdint>
#include <memory>

#include "common/text/string.h"

namespace Common {

// A loaded library, which is unloaded with this object. Thread-safe.
class SharedLibrary {
 public:
  enum Flags : std::uint32_t { kGlobalSymbols = 1, kDeepBinding = 2 };

  // Binds lazily. Throws kOperationFailed, with the dynamic loader's message in the field
  // "dltoken".
  static std::unique_ptr<SharedLibrary> Load(const String& path, std::uint32_t flags = 0);

  // Null when the library has no such symbol.
  virtual void* SymbolAddress(const char* name) const = 0;
  // Throws kSymbolMissing.
  virtual void* CheckedSymbolAddress(const char* name) const = 0;
  virtual String GetPath() const = 0;
  virtual ~SharedLibrary() = default;
};

}  // namespace Common
