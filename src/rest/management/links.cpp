#include "rest/management/links.h"

#include "agent/ostrel_client.h"
#include "rest/handler.h"

namespace ZqmRestApi {

ResponsePtr GetRegistrationServerLink(RequestPtr, const Runtime::ServiceHolder& services) {
  return MakePlainTextResponse(OstrelClient::GetClient(services).GetRegistrationServer());
}

ResponsePtr GetLoginPageLink(RequestPtr, const Runtime::ServiceHolder& services) {
  OstrelClient::Client& agentCore = OstrelClient::GetClient(services);
  std::string link = agentCore.GetRegistrationServer();
  if (agentCore.GetConsoleFlag()) link += "/qn";
  return MakePlainTextResponse(std::move(link));
}

}  // namespace ZqmRestApi
