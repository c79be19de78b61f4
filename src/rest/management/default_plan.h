#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// Asks the management server to apply its default plan to this machine, in the language of the
// query's "language". A refusal is passed on with the server's own status.
Http::HandlerFunction ApplyDefaultBackupPlan;

}  // namespace ZqmRestApi
