// The system calls of the server that its tests make fail, or hold, as a process that runs out of
// descriptors or a thread that the scheduler stops at the wrong time would see them.
#pragma once

#include "common/non_copyable.h"

namespace Host {

// From its start, every accept fails with `error` until a descriptor is closed: as where the
// process has just run out of descriptors, or of memory, and a closed connection gives some back.
// One at a time.
class AcceptFailure : Common::NonCopyable {
 public:
  explicit AcceptFailure(int error);
  ~AcceptFailure();
};

// Watches the reads of one socket, and holds one when asked to: a read that may wait, as the
// connection's own thread makes, once it has brought something; a look that does not wait, as the
// server makes to see whether something has come, before it looks. It lets a read held go when
// asked to, and when it ends. One at a time.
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
  bool IsHolding() const;
  void Release();
};

}  // namespace Host
