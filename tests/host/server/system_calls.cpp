#include "tests/host/server/system_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <mutex>
#include <span>

#include "host/server/shares.h"

namespace {

// Of the AcceptFailure: its error, 0 while there is none, and the room given back since.
std::atomic<int> shortage = 0;
std::atomic<int> room = 0;
std::atomic<bool> failNextWithRoom = false;

// Takes the room of one descriptor. False, with errno set, where the shortage leaves none.
bool TakeOne() {
  const int error = shortage;
  if (error == 0) return true;
  for (int left = room; left > 0;) {
    if (room.compare_exchange_weak(left, left - 1)) return true;
  }
  errno = error;
  return false;
}

void GiveOneBack() {
  if (shortage != 0) ++room;
}

enum class Hold { kNone, kRead, kLook, kClose, kSend, kRoomWait, kTake };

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

Host::AcceptFailure::AcceptFailure(int error) {
  room = 0;
  failNextWithRoom = false;
  shortage = error;
}

Host::AcceptFailure::~AcceptFailure() { shortage = 0; }

void Host::AcceptFailure::TakeRoom() { room = 0; }

void Host::AcceptFailure::FailNextWithRoom() { failNextWithRoom = true; }

Host::ReadWatch::ReadWatch(int descriptor) {
  begun = 0;
  watched = descriptor;
  SetPlaceTakes([] { HoldIf(Hold::kTake); });
}

Host::ReadWatch::~ReadWatch() {
  SetPlaceTakes(nullptr);
  watched = -1;
  nextHold = Hold::kNone;
  Release();
}

int Host::ReadWatch::Begun() const { return begun; }

void Host::ReadWatch::HoldNextRead() { nextHold = Hold::kRead; }

void Host::ReadWatch::HoldNextLook() { nextHold = Hold::kLook; }

void Host::ReadWatch::HoldClose() { nextHold = Hold::kClose; }

void Host::ReadWatch::HoldNextSend() { nextHold = Hold::kSend; }

void Host::ReadWatch::HoldNextRoomWait() { nextHold = Hold::kRoomWait; }

void Host::ReadWatch::HoldNextTake() { nextHold = Hold::kTake; }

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
decltype(send) __real_send;
decltype(poll) __real_poll;
int __real_fcntl(int descriptor, int command, ...);

int __wrap_accept4(int socket, sockaddr* address, socklen_t* length, int flags) {
  if (shortage != 0 && room > 0 && failNextWithRoom.exchange(false)) {
    errno = ENOMEM;
    return -1;
  }
  if (!TakeOne()) return -1;
  const int accepted = __real_accept4(socket, address, length, flags);
  if (accepted < 0) {
    const int error = errno;
    GiveOneBack();
    errno = error;
    return accepted;
  }
  int unknown = Host::ReadWatch::kNextAccepted;
  watched.compare_exchange_strong(unknown, accepted);
  return accepted;
}

// Every command of fcntl takes an integer or a pointer, which a pointer's register holds either
// way.
int __wrap_fcntl(int descriptor, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* const argument = va_arg(arguments, void*);
  va_end(arguments);
  const bool duplicates = command == F_DUPFD || command == F_DUPFD_CLOEXEC;
  if (duplicates && !TakeOne()) return -1;
  const int result = __real_fcntl(descriptor, command, argument);
  if (duplicates && result < 0) {
    const int error = errno;
    GiveOneBack();
    errno = error;
  }
  return result;
}

// The room goes back before the descriptor closes, so that a peer that sees its end finds the room
// given back, and a shortage that starts then, none.
int __wrap_close(int descriptor) {
  if (descriptor == watched) HoldIf(Hold::kClose);
  GiveOneBack();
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

ssize_t __wrap_send(int socket, const void* buffer, size_t size, int flags) {
  const ssize_t count = __real_send(socket, buffer, size, flags);
  if (socket == watched && count > 0) HoldIf(Hold::kSend);
  return count;
}

int __wrap_poll(pollfd* descriptors, nfds_t count, int timeout) {
  for (const pollfd& one : std::span(descriptors, count)) {
    if (one.fd == watched && (one.events & POLLOUT) != 0) HoldIf(Hold::kRoomWait);
  }
  return __real_poll(descriptors, count, timeout);
}
}
