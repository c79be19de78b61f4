// The service's Linux support library, through which file objects open, close and lock files.
// Each function fails as its system call does, with errno set.
#pragma once

#include <fcntl.h>

extern "C" {

// A descriptor, or -1.
int LinuxExOpen(const char* path, int flags, mode_t mode);
int LinuxExClose(int descriptor);
// `command` is F_SETLK or F_SETLKW. 0 on success.
int LinuxExRangeLock(int descriptor, int command, struct flock* range);
}
