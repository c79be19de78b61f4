/*
 * Stands between the file code and the C library so that tests can make system calls fail or
 * answer differently. Calls arrive in the __wrap_ functions, which consult three globals and
 * otherwise pass the call on to their __real_ partner. The guard classes set one global each and
 * clear it when they end, so a second guard of the same class would replace the first.
 */
#include "tests/file/faults.h"

#include <dirent.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

using Testing::Call;
using Testing::Quirk;

namespace {

struct Planned {
  Call call;
  int errorNumber;
  int skip;
};
std::optional<Planned> planned;
Quirk activeQuirk = Quirk::None;
std::function<void(int)> activeLook;

// Only matching calls count down. With a skip of 1 the first passes and the second strikes. The
// plan is removed then, so later calls work and the destructor of Fault finds nothing left.
bool Strikes(Call call) {
  if (!planned || planned->call != call || planned->skip-- > 0) return false;
  errno = planned->errorNumber;
  planned.reset();
  return true;
}

}  // namespace

Testing::Fault::Fault(Call call, int errorNumber, int skip) { planned = {call, errorNumber, skip}; }

Testing::Fault::~Fault() {
  EXPECT_FALSE(planned) << "The call that was to fail was not made.";
  // Keeps an unused plan from striking in the next test.
  planned.reset();
}

Testing::ScopedLook::ScopedLook(std::function<void(int)> look) { activeLook = std::move(look); }

Testing::ScopedLook::~ScopedLook() { activeLook = nullptr; }

Testing::ScopedQuirk::ScopedQuirk(Quirk quirk) { activeQuirk = quirk; }

Testing::ScopedQuirk::~ScopedQuirk() { activeQuirk = Quirk::None; }

extern "C" {

// The linker's wrap option binds these names to the library's own functions.
decltype(fchmod) __real_fchmod;
decltype(fremovexattr) __real_fremovexattr;
decltype(fsync) __real_fsync;
decltype(getxattr) __real_getxattr;
decltype(ioctl) __real_ioctl;
decltype(lchown) __real_lchown;
decltype(llistxattr) __real_llistxattr;
decltype(readdir) __real_readdir;

int __wrap_fchmod(int descriptor, mode_t mode) {
  return Strikes(Call::Fchmod) ? -1 : __real_fchmod(descriptor, mode);
}

int __wrap_fremovexattr(int descriptor, const char* name) {
  // Comes before the fault, so the descriptor is shown even when the call is made to fail.
  if (activeLook) activeLook(descriptor);
  return Strikes(Call::Fremovexattr) ? -1 : __real_fremovexattr(descriptor, name);
}

int __wrap_fsync(int descriptor) { return Strikes(Call::Fsync) ? -1 : __real_fsync(descriptor); }

int __wrap_ioctl(int descriptor, unsigned long request, unsigned* argument) {
  // Block 2^31 of 4096 bytes lies at byte 2^43, too far for 32-bit arithmetic.
  if (request == FIGETBSZ && activeQuirk == Quirk::TinyBlocks) {
    *argument = 256;
  } else if ((request == FIGETBSZ || request == FIBMAP) && activeQuirk == Quirk::HugeDevice) {
    *argument = request == FIGETBSZ ? 4096 : 1u << 31;
  } else {
    return __real_ioctl(descriptor, request, argument);
  }
  return 0;
}

ssize_t __wrap_getxattr(const char* path, const char* name, void* value, size_t size) {
  return Strikes(Call::Getxattr) ? -1 : __real_getxattr(path, name, value, size);
}

int __wrap_lchown(const char* path, uid_t user, gid_t group) {
  return Strikes(Call::Lchown) ? -1 : __real_lchown(path, user, group);
}

ssize_t __wrap_llistxattr(const char* path, char* list, size_t size) {
  if (Strikes(Call::Llistxattr)) return -1;
  const ssize_t result = __real_llistxattr(path, list, size);
  // Only a call with size 0, which asks for the size, gets the 9 extra bytes; real reads stay
  // exact.
  return size == 0 && result >= 0 && activeQuirk == Quirk::ShrinkingXattrs ? result + 9 : result;
}

dirent* __wrap_readdir(DIR* listing) {
  // Null also marks the end of a listing, so only errno tells the caller of a failure.
  dirent* const entry = Strikes(Call::Readdir) ? nullptr : __real_readdir(listing);
  if (entry != nullptr && activeQuirk == Quirk::UntypedEntries) entry->d_type = DT_UNKNOWN;
  return entry;
}
}
