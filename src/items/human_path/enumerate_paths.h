#pragma once

#include "items/human_path/path_processor.h"
#include "items/human_path/resolve_settings.h"
#include "items/tree/enumerate_routes.h"

namespace Dori::Human {

// Offers the item's path link (read_path_link.h) or, when it has none, the paths of its routes
// (pwd_selector.h). A failure of either search ends the job.
//
// The receiver is called on any thread, one call at a time. It and the collection must outlive the
// job.
std::shared_ptr<Async::Job> EnumeratePaths(const Gxt::ItemKey& key, const Gxt::Context& context,
                                           PathProcessor& receiver, const ResolveSettings& settings,
                                           const Gxt::ItemCollection& collection,
                                           Async::ActionHandler& handler);

}  // namespace Dori::Human
