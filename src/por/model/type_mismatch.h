// The error kTypeMismatch. Making one traces the calling stack, so do not use it to probe a kind.
#pragma once

#include "por/model/kind.h"
#include "por/model/title.h"

namespace Por::Util::Detail {

Common::Error MakeTypeMismatchError();
Common::Error MakeTypeMismatchError(Kind expected, Kind actual);
Common::Error MakePropertyTypeMismatchError(const Title& property, Kind expected, Kind actual);

// These throw a ModuleError.
[[noreturn]] void ThrowTypeMismatch();
[[noreturn]] void ThrowTypeMismatch(Kind expected, Kind actual);

// Traces the innermost frames of the calling thread under that name.
void LogStack(const char* source);

}  // namespace Por::Util::Detail
