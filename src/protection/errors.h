#pragma once

#include "common/error/error_code.h"

namespace Dori::Protection {

inline constexpr Common::ErrorCode kPlanParseFailed{Common::Facility::BackupManager, 0x000A};

}  // namespace Dori::Protection
