#pragma once

#include <memory>
#include <string_view>

#include "http/message/request.h"

namespace Host {

// A request as the server hands it to a handler: with an id of its own and a query object that
// works. `target` is the path with its query, as in the request line. Thread-safe.
std::unique_ptr<Http::Request> MakeRequest(Http::Method method, std::string_view target);

// Sets the path's capture to the percent-decoded text. A "%" that starts no escape stays.
void SetCapture(Http::Request& request, std::string_view encoded);

}  // namespace Host
