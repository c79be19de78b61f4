// The ways to the management server, as the agent core knows it.
#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// Both answer with plain text. The server's address is empty while the agent is not registered.
Http::HandlerFunction GetRegistrationServerLink;
Http::HandlerFunction GetLoginPageLink;

}  // namespace ZqmRestApi
