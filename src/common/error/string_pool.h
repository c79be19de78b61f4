#pragma once

#include <string_view>

namespace Common {

// A line tag holds plain pointers, so the file and function names that no literal holds (those that
// are read back, and the plain names of functions) stay here until the module is unloaded.
// Thread-safe.
class ErrorStringPool {
 public:
  // The pool's copy of the text, made on first use. Throws std::bad_alloc.
  static const char* Intern(std::string_view text);
};

}  // namespace Common
