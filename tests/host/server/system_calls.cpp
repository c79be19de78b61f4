#include "tests/host/server/system_calls.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

namespace {

std::atomic<int> acceptFailure = 0;

enum class Hold { kNone, kRead, kLook };

// Of the ReadWatch.
std::atomic<int> watched = -1;
std::atomic<int> begun = 0;
std::atomic<Hold> nextHold = Hold::kNone;
std::mutex mutex;
std::condition_variable released;
bool holding = false;  // Under the mutex.

// Holds the calling thread until the watch lets it go, when `kind` is the hold asked for.
void HoldIf(Hold kind) {
  Hold expected = kind;
  if (!nextHold.compare_exchange_strong(expected, Hold::kNone)) return;
  std::unique_lock lock(mutex);
  holding = true;
  released.wait(lock, [] { return !holding; });
}

}  // namespace

Host::AcceptFailure::AcceptFailure(int error) { acceptFailure = error; }

Host::AcceptFailure::~AcceptFailure() { acceptFailure = 0; }

Host::ReadWatch::ReadWatch(int descriptor) {
  begun = 0;
  watched = descriptor;
}

Host::ReadWatch::~ReadWatch() {
  watched = -1;
  nextHold = Hold::kNone;
  Release();
}

int Host::ReadWatch::Begun() const { return begun; }

void Host::ReadWatch::HoldNextRead() { nextHold = Hold::kRead; }

void Host::ReadWatch::HoldNextLook() { nextHold = Hold::kLook; }

bool Host::ReadWatch::IsHolding() const {
  const std::scoped_lock lock(mutex);
  return holding;
}

void Host::ReadWatch::Release() {
  {
    const std::scoped_lock lock(mutex);
    holding = false;
  }
  released.notify_all();
}

extern "C" {

decltype(accept4) __real_accept4;
decltype(close) __real_close;
decltype(recv) __real_recv;

int __wrap_accept4(int socket, sockaddr* address, socklen_t* length, int flags) {
  if (const int error = acceptFailure; error != 0) {
    errno = error;
    return -1;
  }
  const int accepted = __real_accept4(socket, address, length, flags);
  int unknown = Host::ReadWatch::kNextAccepted;
  if (accepted >= 0) watched.compare_exchange_strong(unknown, accepted);
  return accepted;
}

int __wrap_close(int descriptor) {
  acceptFailure = 0;
  return __real_close(descriptor);
}

ssize_t __wrap_recv(int socket, void* buffer, size_t size, int flags) {
  if (socket != watched) return __real_recv(socket, buffer, size, flags);
  if ((flags & MSG_DONTWAIT) != 0) {
    HoldIf(Hold::kLook);
    return __real_recv(socket, buffer, size, flags);
  }
  ++begun;
  const ssize_t count = __real_recv(socket, buffer, size, flags);
  if (count > 0) HoldIf(Hold::kRead);
  return count;
}
}
