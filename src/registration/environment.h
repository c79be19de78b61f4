// The two kinds of management server, and where each has its endpoints.
#pragma once

#include <cstdint>
#include <string>

namespace AgentRestApi {

inline constexpr char kCloud[] = "cloud";
inline constexpr char kOnPremise[] = "onpremise";

inline constexpr char kAccountsPath[] = "/api/1/accounts";

struct ServerPaths {
  explicit ServerPaths(bool cloud)
      : prefix(cloud ? "/qn" : ""), passwordToken(cloud ? "/api/2/idp/token" : "/idp/token") {}

  std::string prefix;
  std::string passwordToken;
  std::string clientToken = prefix + "/idp/token";
  std::string tenants = prefix + "/api/account_server/v2/tenants";
  std::string clients = prefix + "/api/account_server/v2/clients";
  std::string agents = prefix + "/api/resource_manager/v1/agents";
};

constexpr std::uint32_t DefaultPort(bool cloud) { return cloud ? 443 : 9877; }

}  // namespace AgentRestApi
