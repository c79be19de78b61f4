// The agent core's forward proxy, which intercepts the traffic to the management server's gateway.
#pragma once

#include <cstdint>
#include <string>

namespace AgentRestApi {

// Makes the gateway the proxy's one destination, pinned to the public keys that it presents now;
// with no key when it cannot be reached. RestartOstrel puts the change into effect.
//
// A failure is only logged, and leaves the earlier configuration. Calls must not overlap.
void WriteForwardProxyConfig(const std::string& host, std::uint32_t port);

}  // namespace AgentRestApi
