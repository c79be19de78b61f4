#pragma once

#include "common/error/error_code.h"

namespace Dori::Gct {

inline constexpr Common::ErrorCode kNoDescription{Common::Facility::HumanPath, 0x0016};

}  // namespace Dori::Gct
