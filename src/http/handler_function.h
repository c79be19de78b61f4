#pragma once

#include <memory>

#include "http/message/request.h"
#include "http/message/response.h"
#include "runtime/service_holder.h"

namespace Http {

// Answers one route. Runs on the server's worker threads, several at once, and may block. What it
// throws (Common::Error, RestApi::Error, std::exception) becomes an error response.
using HandlerFunction = std::unique_ptr<Response>(std::unique_ptr<Request> request,
                                                  const Runtime::ServiceHolder& services);

}  // namespace Http
