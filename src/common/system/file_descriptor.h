// Closing that exposes double closes.
//
// BRENVIK_SAFE_CLOSE, read at load, says what a bad close does: unset or containing "abort", it
// aborts; containing "break", it raises a breakpoint trap; anything else, it just returns.
#pragma once

#include <cstdio>
#include <utility>

namespace Common {

// close(), for which EBADF is a bad close. Safe between fork and exec.
int SafeClose(int descriptor);

// fclose(), for which any failure is a bad close: not for streams that must survive a full disk.
int SafeFclose(std::FILE* stream);

// For a freshly forked child that closes descriptors blindly.
void DisableSafeCloseCheck();
void EnableSafeCloseCheck();

// Owns a descriptor, or none (-1).
// Not thread-safe: one thread at a time.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~FileDescriptor() { Reset(); }

  explicit operator bool() const { return descriptor_ >= 0; }
  int Get() const { return descriptor_; }
  [[nodiscard]] int Release() { return std::exchange(descriptor_, -1); }
  // Leaves errno alone.
  void Reset(int descriptor = -1) noexcept;

 private:
  int descriptor_ = -1;
};

}  // namespace Common
