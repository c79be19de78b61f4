#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// For each plan that protects items, in the order of the plan ids, the last run of the item that
// fared worst. The "id" of an entry is that of the item protection. {"total", "data"}, without
// "data" when there is no entry.
Http::HandlerFunction GetProtectionPlanStatuses;

}  // namespace ZqmRestApi
