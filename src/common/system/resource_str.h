#pragma once

#include "common/text/string.h"

namespace Common {

// A named string of this module's resources. Throws kResourceMissing. Thread-safe.
String GetStringResource(const char* name);

}  // namespace Common
