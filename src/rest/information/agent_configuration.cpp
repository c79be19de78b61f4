#include "rest/information/agent_configuration.h"

#include "por/handle/value_getter.h"
#include "rest/convert/por_converter.h"
#include "rest/query.h"

namespace ZqmRestApi {
namespace {

std::uint32_t NumberOr(const Por::ConstUnit& unit, std::uint32_t absent) {
  return unit.Exists() ? Por::Util::GetValue<Por::DWord>(unit) : absent;
}

}  // namespace

void AgentConfigurationReader::Read(const Por::View::Unit& row) {
  const Por::ConstUnit configuration(&row);
  managementServerBuild = Por::Util::GetTextOr(configuration.Get(".ManagementServer.Build"));
  managementServerType = NumberOr(configuration.Get(".ManagementServer.Type"), kNoServerType);
  webServerAddress = Por::Util::GetTextOr(configuration.Get(".WebServer.Address"));
  webServerPort = NumberOr(configuration.Get(".WebServer.Port"), 0);
}

Dml::ViewSpec MakeAgentConfigurationQuery() {
  return Dml::ViewSpec(MakeTypePattern("Agent::Configuration").GetUnitPtr());
}

}  // namespace ZqmRestApi
