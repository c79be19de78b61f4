// Each answers {"activityID"}. An id that is no GUID stands for the null GUID, and whether a plan
// exists is for the task engine to judge.
#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// Takes {"planId"} or {"centralizedPlanId"}, and optionally "triggeredBy" and "backupType"; an
// unknown type runs a full backup. 404 for the null GUID, and 409 with the activity of a run that
// is under way.
Http::HandlerFunction RunBackupPlan;

// Takes {"planId"}.
Http::HandlerFunction StopBackupPlan;

Http::HandlerFunction DeleteBackupPlan;

}  // namespace ZqmRestApi
