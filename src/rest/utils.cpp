#include "rest/utils.h"

#include <cctype>

#include "common/text/strings.h"
#include "por/handle/value_getter.h"
#include "rest/convert/por_converter.h"
#include "rest/query.h"

namespace ZqmRestApi::Utils {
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

std::vector<std::string> Split(std::string_view text, char separator) {
  if (text.empty()) return {};
  const std::vector<std::string_view> pieces = Common::Split(text, separator);
  return std::vector<std::string>(pieces.begin(), pieces.end());
}

std::string ToLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace ZqmRestApi::Utils
