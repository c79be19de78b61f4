#pragma once

#include <functional>

#include "common/non_copyable.h"

namespace Testing {

enum class Call { Fchmod, Fremovexattr, Fsync, Getxattr, Lchown, Llistxattr, Readdir };

// Makes one system call fail: the next of its kind after `skip` good ones. One at a time.
class Fault : Common::NonCopyable {
 public:
  Fault(Call call, int errorNumber, int skip = 0);
  // Fails the test when the call was never made.
  ~Fault();
};

// Shows `look` each descriptor whose ACL is to be removed, before the call, for as long as it
// lives. One at a time.
class ScopedLook : Common::NonCopyable {
 public:
  explicit ScopedLook(std::function<void(int)> look);
  ~ScopedLook();
};

enum class Quirk {
  None,
  UntypedEntries,   // A listing does not tell the types of its entries.
  ShrinkingXattrs,  // The list of attribute names is shorter than its announced size.
  TinyBlocks,       // Blocks have 256 bytes.
  HugeDevice,       // Blocks have 4096 bytes, and each lies at block 2^31 of the device.
};

// Makes the file system behave as some others do, for as long as it lives. One at a time.
class ScopedQuirk : Common::NonCopyable {
 public:
  explicit ScopedQuirk(Quirk quirk);
  ~ScopedQuirk();
};

}  // namespace Testing
