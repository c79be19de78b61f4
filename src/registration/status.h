#pragma once

#include "http/handler_function.h"

namespace AgentRestApi {

// Answers with the stored server, the installed build, and this machine's id and agents. It takes
// no lock, so during a registration it shows what is stored so far.
Http::HandlerFunction GetRegistrationStatus;

}  // namespace AgentRestApi
