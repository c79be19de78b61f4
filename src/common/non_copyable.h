#pragma once

namespace Common {

// Base of classes whose objects have an identity: they can be neither copied nor moved.
// Has no state, so it says nothing about threads; that is up to the derived class.
class NonCopyable {
 public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;

 protected:
  constexpr NonCopyable() = default;
  ~NonCopyable() = default;
};

}  // namespace Common
