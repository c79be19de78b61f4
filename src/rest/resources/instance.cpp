#include "rest/resources/instance.h"

#include "dml/synchronous_data_store.h"
#include "http/http_format.h"
#include "por/handle/value_getter.h"
#include "rest/convert/por_converter.h"
#include "rest/handler.h"
#include "rest/query.h"
#include "rest/resources/machine.h"
#include "rest/resources/machine_info.h"

namespace ZqmRestApi {
namespace {

using Common::Guid;
using Common::LineTag;
using Por::ConstUnit;
using Por::DWord;
using Por::Util::GetValue;
using Por::Util::GetValueIfPresent;

constexpr DWord kNotProtected = 1;

constexpr EnumName kStateBits[] = {
    {0x01, "interactionRequired"},
    {0x02, "canceling"},
    {0x04, "backup"},
    {0x08, "recover"},
    {0x10, "install"},
    {0x20, "reboot"},
};
constexpr EnumName kStatusNames[] = {
    {kNotProtected, "none"}, {2, "ok"}, {3, "warning"}, {4, "error"}};
constexpr EnumName kTypeNames[] = {
    {kMachineInstanceType, "machine"},
    {4, "virtual_machine"},
    {6, "msexchange_server"},
    {14, "mssql_server"},
    {19, "mssql_instance"},
    {20, "mssql_database"},
    {22, "msexchange_database"},
    {23, "msexchange_storage_group"},
    {25, "mssql_aag_group"},
    {26, "mssql_aag_database"},
};
constexpr FieldPath kTimes[] = {
    {".NextBackupTime.Time", "nextBackupTime"},
    {"LastBackup", "lastBackupTime"},
    {"LastBackupTry", "lastBackupTryTime"},
};

Dml::ViewSpec MakeInstanceQuery() {
  std::vector<std::string_view> paths = {"State", "Status", "Type", "FullPath", "HostID"};
  for (const FieldPath& time : kTimes) paths.push_back(time.por.Text());
  return MakeMaskedQuery(MakeMachineInstancePattern(), paths);
}

bool IsProtected(const Guid& instance, const Dml::SynchronousDataStore& store) {
  const Por::Unit pattern = MakeTypePattern("Dori::Dto::ItemProtection");
  pattern.Get("InstanceID").SetGuid(instance);
  return store.Count(LineTag::Here(), Dml::ViewSpec(pattern.GetUnitPtr())) != 0;
}

Json::Value ConvertState(DWord bits) {
  Json::Value names(Json::arrayValue);
  for (const auto& [bit, name] : kStateBits) {
    if ((bits & bit) != 0) names.append(std::string(name));
  }
  return names;
}

Json::Value ConvertDetails(const ConstUnit& info) {
  Json::Value details;
  if (info) {
    details["os"] = MachineManagement::Utils::MachineInfoToOsJson(info);
    details["hardware"] = MachineManagement::Utils::MachineInfoToHardwareJson(info);
  }
  return details;
}

Json::Value ConvertInstance(const ConstUnit& instance, const Dml::SynchronousDataStore& store) {
  const auto id = GetValue<Guid>(instance.Get("ID"));
  Json::Value json;
  json["id"] = Common::GuidToString(id);
  json["state"] = ConvertState(GetValue<DWord>(instance.Get("State")));
  json["status"] = LookupEnumName(
      IsProtected(id, store) ? GetValue<DWord>(instance.Get("Status")) : kNotProtected,
      kStatusNames);
  json["type"] = LookupEnumName(GetValueIfPresent<DWord>(instance.Get("Type")), kTypeNames);
  json["title"] = Por::Util::GetTextOr(instance.Get("FullPath"));
  for (const FieldPath& time : kTimes) {
    json[std::string(time.json)] =
        Http::UnixTimeToJson(GetValueIfPresent<Por::SQWord>(instance.Get(time.por.Text())));
  }
  json["online"] = true;

  const auto host = GetValueIfPresent<Guid>(instance.Get("HostID"));
  json["hostId"] = Common::GuidToString(host);
  if (const Por::Unit machine{store.ReadSingleOrNone(LineTag::Here(), MakeMachineQuery(host))}) {
    json["details"] = ConvertDetails(machine.Get("Info"));
  }
  return json;
}

}  // namespace

ResponsePtr GetResources(RequestPtr, const Runtime::ServiceHolder& services) {
  const Dml::SynchronousDataStore store(services.GetPostOffice());
  Json::Value resources(Json::arrayValue);
  for (const ConstUnit& instance : ReadRows(services, MakeInstanceQuery()))
    resources.append(ConvertInstance(instance, store));
  return Http::MakeJsonResponse(Http::Status::kOk, MakeListDocument(std::move(resources)));
}

}  // namespace ZqmRestApi
