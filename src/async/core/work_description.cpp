/*
 * Gives a default-made description a placeholder text and a line tag.
 */
#include "async/core/job.h"

namespace Async {

WorkDescription::WorkDescription() : tag(Common::LineTag::Here()), text(u"Undefined job") {}

}  // namespace Async
