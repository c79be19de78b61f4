#include "registration/status.h"

#include "agent/host_settings.h"
#include "common/text/strings.h"
#include "dml/readers/event_subject_reader.h"
#include "dml/synchronous_data_store.h"
#include "dml/view/options.h"
#include "http/http_format.h"
#include "por/handle/value_getter.h"
#include "por/query/constraints.h"
#include "registration/local/machine.h"
#include "registration/local/settings.h"

namespace AgentRestApi {
namespace {

using Por::ConstUnit;
using Por::Util::GetValueIfPresent;
using Runtime::ServiceHolder;

void ForEachRow(const ServiceHolder& services, std::string_view type, const Por::Unit& options,
                Dml::EventSubjectReader::UnitCallback onRow) {
  Por::Unit pattern;
  pattern.Apply(Por::Is(type));
  Dml::EventSubjectReader reader({.rows = std::move(onRow)});
  Dml::SynchronousDataStore(services.GetPostOffice(), services.GetObjectRegistry())
      .Report(Common::LineTag::Here(), Dml::ViewSpec(pattern.GetUnitPtr(), options.GetUnitPtr()),
              reader);
}

Json::Value ConvertBuildVersion(const ConstUnit& build) {
  Json::Value json;
  json["installation_time"] = Json::Int64{GetValueIfPresent<Por::SQWord>(build.Get("TimeStamp"))};
  json["minor"] = GetValueIfPresent<Por::DWord>(build.Get(".Version.Minor"));
  json["major"] = GetValueIfPresent<Por::DWord>(build.Get(".Version.Major"));
  json["build"] = GetValueIfPresent<Por::DWord>(build.Get(".Version.BuildNumber"));
  return json;
}

Json::Value ReadNewestBuild(const ServiceHolder& services) {
  Por::Unit options;
  Por::Unit sortKey = options.GetProperty(Dml::Option::kSorting).Get("TimeStamp");
  sortKey.SetNil();
  sortKey.GetTrait(Dml::Option::kDescending).SetNil();
  options.GetProperty(Dml::Option::kLimit).SetDWord(1);
  Json::Value build;
  ForEachRow(services, "BuildVersion", options,
             [&build](const ConstUnit& row) { build = ConvertBuildVersion(row); });
  return build;
}

void AppendAgents(const ConstUnit& agents, Json::Value& list) {
  if (!agents) return;
  for (std::uint64_t i = 0; i < agents.GetArraySize(); ++i) {
    const ConstUnit agent = agents.GetElement(i).ToConstUnit();
    const std::string name = Por::Util::GetTextOr(agent.Get("Name"));
    if (name.empty() || !agent.Has("VdlID")) continue;
    Json::Value& entry = list.append(Json::objectValue);
    entry["id"] = Por::Util::GetTextOr(agent.Get("VdlID"));
    entry["name"] = name;
    entry["version"] = Por::Util::GetTextOr(agent.Get("Version"));
  }
}

Json::Value ReadAgents(const ServiceHolder& services) {
  constexpr char kAgents[] = ".Info.Agents";
  Por::Unit options;
  options.Get(kAgents).SetNil();
  Json::Value list(Json::arrayValue);
  ForEachRow(services, "MachineManagement::ThisMachine", options,
             [&](const ConstUnit& machine) { AppendAgents(machine.Get(kAgents), list); });
  return list;
}

}  // namespace

std::unique_ptr<Http::Response> GetRegistrationStatus(std::unique_ptr<Http::Request>,
                                                      const ServiceHolder& services) {
  std::uint32_t port = 0;
  GetSetting(kPortSetting, port);
  Json::Value status;
  status["address"] = Common::HidePassword(GetTextSetting(kAddressSetting));
  status["port"] = port;
  status["version"] = ReadNewestBuild(services);
  status["id"] = GetMachineIdText();
  status["agents"] = ReadAgents(services);
  return Http::MakeJsonResponse(Http::Status::kOk, status);
}

}  // namespace AgentRestApi
