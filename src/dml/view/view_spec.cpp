#include "dml/view/view_spec.h"

#include "async/errors.h"
#include "common/diagnostics/log_level.h"
#include "common/text/format_message.h"
#include "dml/errors.h"
#include "dml/messages.h"
#include "por/ops/print.h"

namespace Dml {
namespace {

Common::String Dump(const ViewSpec::SharedUnit& unit) {
  return unit != nullptr ? Por::Util::PrintUnit(*unit) : Common::String();
}

}  // namespace

Common::Error MakeViewSpecError(const Common::LineTag& where, const ViewSpec& view) {
  const Common::String details = Common::FormatMessage(u"\nPattern: {0}\nOptions: {1}",
                                                       Dump(view.pattern), Dump(view.options));
  return {kInvalidViewSpec, Common::FormatMessage(InvalidViewSpecKey) + details, where};
}

Common::Error MakeObjectCountError(const Common::LineTag& where, const ViewSpec& view) {
  return {kObjectCount,
          Common::FormatMessage(ObjectCountKey, Dump(view.pattern)),
          {{Async::kTraceLevelField, int{Common::kLogError}}},
          where};
}

}  // namespace Dml
