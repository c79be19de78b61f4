// Typed readers of the service's settings. When the key cannot be read they return false and leave
// `out` alone. A number is the one that the text begins with, else 0; a boolean is a number not 0.
#pragma once

#include <cstdint>
#include <string>

namespace AgentRestApi {

// `flag` is passed on to the settings library.
bool GetSetting(const char* key, std::string& out, bool flag = false);
bool GetSetting(const char* key, std::uint32_t& out, bool flag = false);
bool GetSetting(const char* key, bool& out, bool flag = false);

// True when the agent runs without an agent core: OSL_SERVERLESS holds anything but "0", be it
// "false".
bool IsServerless();

}  // namespace AgentRestApi
