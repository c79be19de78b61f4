#include "por/handle/value_getter.h"

#include "por/handle/unit_errors.h"

namespace Por::Util::Detail {

void ThrowFailedToConvert(const ConstUnit& handle, const Common::Error& cause) {
  throw MakeFailedToConvertError(handle.GetPath()).WithReason(cause);
}

}  // namespace Por::Util::Detail
