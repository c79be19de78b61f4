#include "tests/file/faults.h"

#include <dirent.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include <gtest/gtest.h>

using Testing::Call;

namespace {

struct Planned {
  Call call;
  int errorNumber;
  int skip;
};
std::optional<Planned> planned;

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
  planned.reset();
}

extern "C" {

decltype(fsync) __real_fsync;
decltype(lchown) __real_lchown;
decltype(llistxattr) __real_llistxattr;
decltype(readdir) __real_readdir;

int __wrap_fsync(int descriptor) { return Strikes(Call::Fsync) ? -1 : __real_fsync(descriptor); }

int __wrap_lchown(const char* path, uid_t user, gid_t group) {
  return Strikes(Call::Lchown) ? -1 : __real_lchown(path, user, group);
}

ssize_t __wrap_llistxattr(const char* path, char* list, size_t size) {
  return Strikes(Call::Llistxattr) ? -1 : __real_llistxattr(path, list, size);
}

dirent* __wrap_readdir(DIR* listing) {
  return Strikes(Call::Readdir) ? nullptr : __real_readdir(listing);
}
}
