#pragma once

namespace Common {

// Base of classes whose objects have an identity: they can be neither copied nor moved.
// Has no state; the derived class says which threads may use it.
class NonCopyable {
 public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;

 protected:
  constexpr NonCopyable() = default;
  ~NonCopyable() = default;
};

}  // namespace Common
