// Each route answers {"total", "data"}, also when it finds nothing.
#pragma once

#include "dml/view/view_spec.h"
#include "http/handler_function.h"
#include "por/handle/unit.h"

namespace ZqmRestApi {

// The business activities that are running or paused.
Http::HandlerFunction GetCurrentActivities;
// The business activity that finished last.
Http::HandlerFunction GetLastFinishedActivity;
// An activity of any kind. An id that is no GUID stands for the null GUID.
Http::HandlerFunction GetActivityById;

// The business activities whose "State" meets the constraint, without their results and issues.
Dml::ViewSpec MakeBusinessActivityQuery(const Por::Constraint& state);

}  // namespace ZqmRestApi
