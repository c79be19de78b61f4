#pragma once

#include <string_view>

#include "http/message/uri.h"

namespace AgentRestApi {

// Sets the parts that [scheme://]host[:port][/path][?query] has, undecoded. An IPv6 host keeps its
// brackets, and a port that is no 32-bit number gives 0. The empty text changes nothing.
void SplitUrl(Http::SimpleUri& out, std::string_view url);

}  // namespace AgentRestApi
