#pragma once

#include <string>

#include "http/handler_function.h"
#include "por/handle/unit.h"

namespace ZqmRestApi {

// {"total", "data"}, without "data" when there is no plan. One plan that cannot be converted fails
// the whole list.
Http::HandlerFunction GetBackupPlanList;

// {"data": [the plan]}. An unknown id is answered with the store's failure, not with 404.
Http::HandlerFunction GetBackupPlan;

// An id that is no GUID stands for the null GUID. Throws Dml::kObjectCount when there is no such
// plan.
Por::Unit ReadProtectionPlan(const std::string& id, const Runtime::ServiceHolder& services);

}  // namespace ZqmRestApi
