#include "por/handle/value_getter.h"

#include "common/text/utf8.h"
#include "por/handle/unit_errors.h"

namespace Por::Util {

std::string GetTextOr(const ConstUnit& property, const std::string& fallback) {
  if (!property.Exists()) return fallback;
  return Common::ConvertToUtf8(GetValue<Common::String>(property));
}

namespace Detail {

void ThrowFailedToConvert(const ConstUnit& handle, const Common::Error& cause) {
  throw MakeFailedToConvertError(handle.GetPath()).WithReason(cause);
}

}  // namespace Detail
}  // namespace Por::Util
