#include "rest/information/agent_configuration.h"

#include "por/handle/value_getter.h"
#include "rest/convert/por_converter.h"
#include "rest/query.h"

namespace ZqmRestApi {
namespace {

std::string TextOrEmpty(const Por::ConstUnit& unit) {
  try {
    return unit.Exists() ? ReadUtf8String(unit) : std::string();
  } catch (const Common::Error& cause) {
    Por::Util::Detail::ThrowFailedToConvert(unit, cause);
  }
}

std::uint32_t NumberOr(const Por::ConstUnit& unit, std::uint32_t absent) {
  return unit.Exists() ? Por::Util::GetValue<Por::DWord>(unit) : absent;
}

}  // namespace

void AgentConfigurationReader::Read(const Por::View::Unit& row) {
  const Por::ConstUnit configuration(&row);
  managementServerBuild = TextOrEmpty(configuration.Get(".ManagementServer.Build"));
  managementServerType = NumberOr(configuration.Get(".ManagementServer.Type"), kNoServerType);
  webServerAddress = TextOrEmpty(configuration.Get(".WebServer.Address"));
  webServerPort = NumberOr(configuration.Get(".WebServer.Port"), 0);
}

Dml::ViewSpec MakeAgentConfigurationQuery() {
  return Dml::ViewSpec(MakeTypePattern("Agent::Configuration").GetUnitPtr());
}

}  // namespace ZqmRestApi
