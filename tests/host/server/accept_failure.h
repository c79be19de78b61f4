// Makes the server's accept fail as it does when the process has run out of descriptors or memory.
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

}  // namespace Host
