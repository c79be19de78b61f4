/*
 * Stands in for accept4 and close through the linker's symbol wrapping, with one atomic error
 * number shared between them; zero lets accepts through.
 */
#include "tests/host/server/accept_failure.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> failure = 0;

}  // namespace

Host::AcceptFailure::AcceptFailure(int error) { failure = error; }

Host::AcceptFailure::~AcceptFailure() { failure = 0; }

extern "C" {

decltype(accept4) __real_accept4;
decltype(close) __real_close;

int __wrap_accept4(int socket, sockaddr* address, socklen_t* length, int flags) {
  if (const int error = failure; error != 0) {
    errno = error;
    return -1;
  }
  return __real_accept4(socket, address, length, flags);
}

int __wrap_close(int descriptor) {
  // Cleared before the real close, so an accept prompted by it is not failed here.
  failure = 0;
  return __real_close(descriptor);
}
}
