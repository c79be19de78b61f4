#include "rest/information/about.h"

#include "agent/configuration/accessor.h"
#include "dml/synchronous_data_store.h"
#include "net/socket/resolve.h"
#include "por/handle/value_getter.h"
#include "rest/convert/por_converter.h"
#include "rest/handler.h"
#include "rest/information/agent_configuration.h"
#include "rest/query.h"

namespace ZqmRestApi {
namespace {

using Common::LineTag;

constexpr char kAgentsPath[] = ".Info.Agents";
constexpr char kMachineIdPath[] = ".Info.CentralizedInfo.VdlID";
constexpr Por::DWord kListedCapabilities = 1;
constexpr std::uint32_t kResolveMilliseconds = 500;

class MachineManagementReader final : public Dml::ReportReader {
 public:
  using ReportReader::Read;
  void Read(const Por::View::Unit& row) override {
    const Por::ConstUnit machine(&row);
    machineId = Por::Util::GetValueIfPresent<Common::Guid>(machine.Get(kMachineIdPath));
    // A machine that has not reported its agents has none to list.
    const Por::ConstUnit installed = machine.Get(kAgentsPath);
    const std::uint64_t count = installed.Exists() ? installed.GetArraySize() : 0;
    Json::ArrayIndex listed = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
      const Por::ConstUnit agent = installed.GetElement(i).ToConstUnit();
      if (!agent.Has("Id") ||
          Por::Util::GetValue<Por::DWord>(agent.Get("Capabilities")) != kListedCapabilities) {
        continue;
      }
      Json::Value& json = agents[listed++];
      json["id"] = Por::Util::GetTextOr(agent.Get("Id"));
      json["name"] = Por::Util::GetTextOr(agent.Get("Name"));
      json["version"] = Por::Util::GetTextOr(agent.Get("Version"));
    }
  }

  Common::Guid machineId;  // At the management server.
  Json::Value agents{Json::arrayValue};
};

Dml::ViewSpec ThisMachineQuery() {
  return MakeMaskedQuery(MakeTypePattern("MachineManagement::ThisMachine"),
                         {kAgentsPath, ".Info.CentralizedInfo.VdlHost", kMachineIdPath});
}

std::string ProductKindName(std::uint32_t serverType) {
  constexpr const char* kNames[] = {"QD", "QDF"};
  return serverType < std::size(kNames) ? kNames[serverType] : "UNKNOWN";
}

// Separated by semicolons; empty when the host does not resolve in time.
std::string ListAddresses(const std::string& host) {
  std::vector<Network::SocketAddress> addresses;
  Network::ResolveHostWithTimeout(addresses, kResolveMilliseconds, host.c_str(), 0);
  std::string list;
  for (const Network::SocketAddress& address : addresses) {
    char text[1024];
    if (!Network::SocketAddressToHost(address, text, sizeof text, false)) continue;
    if (!list.empty()) list += ';';
    list += text;
  }
  return list;
}

}  // namespace

ResponsePtr GetAboutInformation(RequestPtr, const Runtime::ServiceHolder& services) {
  return AnswerOrWrapFailure("ZqmRestApi::GetAboutInformation fail", [&] {
    MachineManagementReader machine;
    AgentConfigurationReader configuration;
    const Dml::SynchronousDataStore store(services.GetPostOffice());
    store.Report(LineTag::Here(), ThisMachineQuery(), machine);
    store.Report(LineTag::Here(), MakeAgentConfigurationQuery(), configuration);

    const auto uplink = Msp::Agent::GetConfiguration(services).GetUplink().GetAddress();
    const std::string host = uplink.GetAddress();
    const bool attached = !host.empty();

    Json::Value about;
    about["agents"] = std::move(machine.agents);
    about["product"] = ProductKindName(attached ? configuration.managementServerType
                                                : AgentConfigurationReader::kNoServerType);
    Json::Value& server = about["vdl"];
    server["id"] = Common::GuidToString(machine.machineId);
    server["version"] = attached ? configuration.managementServerBuild : "";
    server["host"] = host;
    server["ip"] = attached ? ListAddresses(host) : "";
    server["port"] = attached ? Json::Int64{uplink.GetPort()} : -1;
    return Http::MakeJsonResponse(Http::Status::kOk, about);
  });
}

ResponsePtr GetProductId(RequestPtr, const Runtime::ServiceHolder& services) {
  return AnswerOrWrapFailure("ZqmRestApi::GetProductTd fail", [&] {
    AgentConfigurationReader configuration;
    Dml::SynchronousDataStore(services.GetPostOffice())
        .Report(LineTag::Here(), MakeAgentConfigurationQuery(), configuration);
    return MakePlainTextResponse(ProductKindName(configuration.managementServerType));
  });
}

ResponsePtr GetAccount(RequestPtr, const Runtime::ServiceHolder& services) {
  Json::Value account;
  account["userName"] =
      Common::ConvertToUtf8(Msp::Agent::GetConfiguration(services).GetAuthentication().UserName);
  return Http::MakeJsonResponse(Http::Status::kOk, account);
}

}  // namespace ZqmRestApi
