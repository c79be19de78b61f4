#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// {"suspendedUntil": time}; the start of 1970 while the scheduler is not suspended.
Http::HandlerFunction GetSchedulerState;

// Postpones all runs by the query's "timeout", in seconds. A missing or non-numeric value resumes
// them, and -1 stands for the longest postponement.
Http::HandlerFunction SchedulerSuspend;

}  // namespace ZqmRestApi
