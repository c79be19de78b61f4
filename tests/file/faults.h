#pragma once

#include "common/non_copyable.h"

namespace Testing {

enum class Call { Fsync, Lchown, Llistxattr, Readdir };

// Makes one system call fail: the next of its kind after `skip` good ones. One at a time.
class Fault : Common::NonCopyable {
 public:
  Fault(Call call, int errorNumber, int skip = 0);
  // Fails the test when the call was never made.
  ~Fault();
};

}  // namespace Testing
