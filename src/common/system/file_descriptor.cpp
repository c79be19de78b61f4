#include "common/system/file_descriptor.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace Common {
namespace {

// Abort comes first, so that it holds until the variable has been read.
enum class Reaction { Abort, Trap, Tolerate };

Reaction ReadReaction() {
  const char* value = std::getenv("BRENVIK_SAFE_CLOSE");
  if (value == nullptr) return Reaction::Abort;
  if (std::strstr(value, "break") != nullptr) return Reaction::Trap;
  return std::strstr(value, "abort") != nullptr ? Reaction::Abort : Reaction::Tolerate;
}

// Read at load, because a forked child must not run a one-time initialisation.
const Reaction kReaction = ReadReaction();
constinit std::atomic<bool> suppressed = false;

void ReactToBadClose() {
  if (suppressed) return;
  if (kReaction == Reaction::Abort) std::abort();
  if (kReaction == Reaction::Trap) std::raise(SIGTRAP);
}

}  // namespace

int SafeClose(int descriptor) {
  const int result = close(descriptor);
  if (result != 0 && errno == EBADF) ReactToBadClose();
  return result;
}

int SafeFclose(std::FILE* stream) {
  const int result = std::fclose(stream);
  if (result != 0) ReactToBadClose();
  return result;
}

void DisableSafeCloseCheck() { suppressed = true; }

void EnableSafeCloseCheck() { suppressed = false; }

void FileDescriptor::Reset(int descriptor) noexcept {
  const int old = std::exchange(descriptor_, descriptor);
  if (old < 0) return;
  const int savedErrno = errno;
  SafeClose(old);
  errno = savedErrno;
}

}  // namespace Common
