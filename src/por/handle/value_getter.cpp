#include "por/handle/value_getter.h"

#include "common/text/utf8.h"
#include "por/handle/unit_errors.h"

namespace Por::Util {

std::string GetText(const View::Unit& unit) {
  return Common::ConvertToUtf8(GetValue<Common::String>(unit));
}

std::string GetText(const ConstUnit& handle) {
  try {
    return GetText(handle.GetUnit());
  } catch (const Common::Error& error) {
    Detail::ThrowFailedToConvert(handle, error);
  }
}

std::string GetTextOr(const ConstUnit& property, const std::string& fallback) {
  return property.Exists() ? GetText(property) : fallback;
}

namespace Detail {

void ThrowFailedToConvert(const ConstUnit& handle, const Common::Error& cause) {
  throw MakeFailedToConvertError(handle.GetPath()).WithReason(cause);
}

}  // namespace Detail
}  // namespace Por::Util
