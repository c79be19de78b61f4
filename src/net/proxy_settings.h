#pragma once

#include <cstdint>
#include <string>

namespace OstrelClient {

struct ProxySettings {
  std::string Host;  // Empty for no proxy.
  std::uint16_t Port = 0;
  std::uint32_t Kind = 0;  // Passed on unread.
  std::string Login;
  std::string Password;
};

}  // namespace OstrelClient
