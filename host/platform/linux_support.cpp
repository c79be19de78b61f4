#include "platform/linux_support.h"

#include <unistd.h>

#include <cerrno>

#include "common/system/file_descriptor.h"

int LinuxExOpen(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }

int LinuxExClose(int descriptor) { return Common::SafeClose(descriptor); }

// A signal must not end the wait for a lock.
int LinuxExRangeLock(int descriptor, int command, struct flock* range) {
  int result = 0;
  do {
    result = fcntl(descriptor, command, range);
  } while (result != 0 && errno == EINTR);
  return result;
}
