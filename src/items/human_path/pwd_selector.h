#pragma once

#include "items/human_path/path_processor.h"
#include "items/human_path/resolve_settings.h"
#include "items/tree/enumerate_routes.h"

namespace Dori::Human {

// Cuts each route at every resolve root that lies on it, at the types first and then at the keys,
// and offers what is left as a path. Its priority is the greatest "HumanRouteType" from the item up
// to and including that root; a negative one among them means that there is no path.
//
// The receiver must outlive the selector, which passes on the errors of reading attributes.
std::unique_ptr<Gxt::ItemRouteProcessor> CreatePwdSelector(const ResolveSettings& settings,
                                                           PathProcessor& receiver);

}  // namespace Dori::Human
