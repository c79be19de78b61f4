// What a plan would back up, in words. The service interprets the plan's selection; the plug-in
// names the items that result.
#pragma once

#include <vector>

#include "http/handler_function.h"
#include "items/human_path/utils_human.h"
#include "por/handle/unit.h"

namespace ZqmRestApi {

// {"sources": the paths, "exclusions": the plan's exclusion options}; each is null when there are
// none.
Http::HandlerFunction GetBackupPlanSources;

// Appends a description of each selected item; a disk stands for its volumes. An item that cannot
// be described is left out.
//
// Returns the failures that come before the first item: those of the service's answer and of
// opening the item tree. A failure to list a disk's volumes is thrown.
[[nodiscard]] Common::Error ResolvePlanSources(const Por::Unit& plan,
                                               const Runtime::ServiceHolder& services,
                                               std::vector<Dori::Gct::ItemDescription>& sources);

}  // namespace ZqmRestApi
