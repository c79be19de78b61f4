// The errors of the unit handles. Each records its own name as the function that raised it, and
// all but the last have the code kInvalidAccess.
#pragma once

#include <cstdint>

#include "common/error/error.h"
#include "por/model/title.h"

namespace Por {

Common::Error UnitMissingPropertyAccess(Common::StringView path);
Common::Error UnitArrayExpected(Common::StringView path);
Common::Error MissingUnitAccess(Common::StringView path);
Common::Error EmptyUnitHolder(Common::StringView path);
Common::Error ArrayUnitIndexAccess(Common::StringView path, std::uint64_t index);
Common::Error EmptyUnitTraitAccess(const Title& name, Common::StringView path);
Common::Error UnitMissingTraitAccess(const Title& name, Common::StringView path);
Common::Error MatchTraitPatternNullPointer(Common::StringView path);

// kConversionFailed, to be given the failure of a read as its cause.
Common::Error MakeFailedToConvertError(Common::StringView path);

}  // namespace Por
