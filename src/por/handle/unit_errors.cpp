#include "por/handle/unit_errors.h"

#include "common/text/format_message.h"
#include "por/handle/messages.h"
#include "por/model/module_error.h"

namespace Por {

using Common::Error;
using Common::StringView;

Error UnitMissingPropertyAccess(StringView path) {
  return Error(kInvalidAccess, Common::FormatMessage(UnitMissingPropertyAccessKey, path));
}

Error UnitArrayExpected(StringView path) {
  return Error(kInvalidAccess, Common::FormatMessage(UnitArrayExpectedKey, path));
}

Error MissingUnitAccess(StringView path) {
  return Error(kInvalidAccess, Common::FormatMessage(MissingUnitAccessKey, path));
}

Error EmptyUnitHolder(StringView path) {
  return Error(kInvalidAccess, Common::FormatMessage(EmptyUnitHolderKey, path));
}

Error ArrayUnitIndexAccess(StringView path, std::uint64_t index) {
  return Error(kInvalidAccess, Common::FormatMessage(ArrayUnitIndexAccessKey, path, index));
}

Error EmptyUnitTraitAccess(const Title& name, StringView path) {
  return Error(kInvalidAccess,
               Common::FormatMessage(EmptyUnitTraitAccessKey, name.GetText(), path));
}

Error UnitMissingTraitAccess(const Title& name, StringView path) {
  return Error(kInvalidAccess,
               Common::FormatMessage(UnitMissingTraitAccessKey, name.GetText(), path));
}

Error MatchTraitPatternNullPointer(StringView path) {
  return Error(kInvalidAccess, Common::FormatMessage(MatchTraitPatternNullPointerKey, path));
}

Error MakeFailedToConvertError(StringView path) {
  return Error(kConversionFailed, Common::FormatMessage(u"Failed to convert unit at '{0}'", path));
}

}  // namespace Por
