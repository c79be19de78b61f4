// Cancelling the unfinished business activities. A cancellation that finds any is repeated five
// seconds later, and so on until none is left: that catches children which start late, and also
// whatever else has started meanwhile.
#pragma once

#include <json/value.h>

#include "http/handler_function.h"
#include "rest/activities/cancel_retry.h"

namespace ZqmRestApi {

// Both ignore the request, and answer [{"id", "error"}] with the outcome of each signal.
Http::HandlerFunction CancelActivity;
Http::HandlerFunction CancelBackups;

// The work of both. A filter other than the null GUID selects by ".Details.CommandID". Throws only
// before the retry is scheduled and a signal is sent.
Json::Value CancelActivities(const Runtime::ServiceHolder& services, const Common::Guid& filter,
                             CancelRetry& retry);

// When this returns, the routes' retry no longer uses the service's components. Unloading the
// library does the same.
void StopCancelRetry();

}  // namespace ZqmRestApi
