#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "common/guid.h"
#include "runtime/service_holder.h"

namespace ZqmRestApi {

// Starts the plan and blocks until the run's first business activity is seen; that, and not the
// start command's own activity, is the backup that a caller wants to follow. Gives the null GUID
// when none appears in time.
//
// Throws the failure of the command or of the listening. The latter does not undo the run.
Common::Guid StartPlanAndWaitFirstBusinessChild(
    const Common::Guid& planId, const Runtime::ServiceHolder& services,
    const std::string& triggeredBy, std::uint32_t taskNumber,
    std::chrono::milliseconds patience = std::chrono::seconds(60));

// The plan's runs that are running or paused.
std::vector<Common::Guid> FindRunningPlanActivities(const Common::Guid& planId,
                                                    const Runtime::ServiceHolder& services);

}  // namespace ZqmRestApi
