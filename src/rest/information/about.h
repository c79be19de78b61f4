// What the machine is, and what it is attached to.
#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// {"agents", "product", "vdl"}: the installed agents and the management server. Waits up to half a
// second for the server's addresses.
Http::HandlerFunction GetAboutInformation;

// The product's name as plain text, whether or not the machine is registered.
Http::HandlerFunction GetProductId;

// {"userName"}: the account under which the agent is registered.
Http::HandlerFunction GetAccount;

}  // namespace ZqmRestApi
