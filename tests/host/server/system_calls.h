// The system calls of the server that its tests make fail, or hold, as a process that runs out of
// descriptors or a thread that the scheduler stops at the wrong time would see them; and the take
// of a handler's place, which the tests hold the same way.
#pragma once

#include "common/non_copyable.h"

namespace Host {

// While it lives, the process is short of what a descriptor needs, as one at its limit of
// descriptors, or out of memory, is: each accept, and each descriptor duplicated, fails with
// `error` but for the room that a descriptor closed since gives back, one each. One at a time.
class AcceptFailure : Common::NonCopyable {
 public:
  explicit AcceptFailure(int error);
  ~AcceptFailure();

  // Takes the room given back so far, as other threads that open files take it.
  void TakeRoom();
  // The next accept that finds room fails all the same, and leaves the room, as where the memory
  // that it needs beside the descriptor has run out meanwhile.
  void FailNextWithRoom();
};

// Watches the reads of one socket, and holds one when asked to: a read that may wait, as the
// connection's own thread makes, once it has brought something; a look that does not wait, as the
// server makes to see whether something has come, before it looks. It holds the socket's close as
// well when asked to, before the close; a send once it has put something out; a wait for room to
// write, before it waits; and the take of a place by any thread, as the take ends, got or not. It
// lets a call held go when asked to, and when it ends. One at a time.
class ReadWatch : Common::NonCopyable {
 public:
  // For the socket of the connection that accept gives next.
  static constexpr int kNextAccepted = -2;

  explicit ReadWatch(int descriptor);
  ~ReadWatch();

  // The reads that may wait, begun since its start.
  int Begun() const;
  void HoldNextRead();
  void HoldNextLook();
  void HoldClose();
  void HoldNextSend();
  void HoldNextRoomWait();
  void HoldNextTake();
  bool IsHolding() const;
  void Release();
};

}  // namespace Host
