#include "rest/management/links.h"

#include "agent/ostrel_client.h"
#include "common/text/strings.h"
#include "rest/handler.h"

namespace ZqmRestApi {

// A password in the server's address stays where it is stored.
ResponsePtr GetRegistrationServerLink(RequestPtr, const Runtime::ServiceHolder& services) {
  return MakePlainTextResponse(
      Common::HidePassword(OstrelClient::GetClient(services).GetRegistrationServer()));
}

ResponsePtr GetLoginPageLink(RequestPtr, const Runtime::ServiceHolder& services) {
  OstrelClient::Client& agentCore = OstrelClient::GetClient(services);
  std::string link = Common::HidePassword(agentCore.GetRegistrationServer());
  if (agentCore.GetConsoleFlag()) link += "/qn";
  return MakePlainTextResponse(std::move(link));
}

}  // namespace ZqmRestApi
