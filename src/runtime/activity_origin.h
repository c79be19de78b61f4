#pragma once

#include "common/guid.h"

namespace Duv {

// On whose behalf an activity runs. A null GUID stands for nobody.
struct ActivityOrigin {
  Common::Guid ParentProcess;
  Common::Guid ParentActivity;

  friend bool operator==(const ActivityOrigin&, const ActivityOrigin&) = default;
};

}  // namespace Duv
