#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "common/non_copyable.h"

namespace Testing {

// Sets an environment variable, or unsets it for a null value, until the end of the scope.
class ScopedEnvironment : Common::NonCopyable {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnvironment() { Set(old_ ? old_->c_str() : nullptr); }

 private:
  void Set(const char* value) { value != nullptr ? setenv(name_, value, 1) : unsetenv(name_); }

  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace Testing
