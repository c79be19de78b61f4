#pragma once

#include "items/human_path/path_processor.h"
#include "items/tree/enumerate_routes.h"

namespace Dori::Human {

// Looks an item up and offers its path link: the first of the named attributes that is a string.
// The priority is the item's "HumanRouteType", even a negative one.
//
// Fails as Gxt::LookupItem does. The receiver and the collection must outlive the job.
std::shared_ptr<Async::Job> ReadPathLinks(const Gxt::ItemKey& key, const Gxt::Context& context,
                                          std::vector<Common::String> pathRefs,
                                          PathProcessor& receiver,
                                          const Gxt::ItemCollection& collection,
                                          Async::ActionHandler& handler);

}  // namespace Dori::Human
