#include "host/components/agent_core.h"

#include <algorithm>

#include "common/text/strings.h"
#include "host/components/setting_keys.h"
#include "host/errors.h"

namespace Host {

Common::Error AgentCore::ValidateToken(const std::string& token,
                                       const OstrelClient::ScopeCallback& onScope) try {
  const auto claims = tokens_.Verify(token);
  for (const Network::JWT::TokenScope& scope : claims->scope) {
    using Common::ConvertToUtf8;
    if (!onScope(ConvertToUtf8(scope.tid), ConvertToUtf8(scope.rn), ConvertToUtf8(scope.rs),
                 ConvertToUtf8(scope.role))) {
      break;
    }
  }
  return {};
} catch (const Common::Error& error) {
  return error;
}

std::string AgentCore::GetId() {
  std::string id = settings_.Get(kMachineIdSetting).value_or("");
  std::ranges::transform(id, id.begin(), Common::ToAsciiLower<char>);
  return id;
}

void AgentCore::ThrowNoServer() { throw Failure("The agent core has no management server."); }

}  // namespace Host
