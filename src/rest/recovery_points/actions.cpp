#include "rest/recovery_points/actions.h"

#include <algorithm>

#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "por/handle/value_getter.h"
#include "rest/recovery_points/attributes.h"
#include "rest/recovery_points/vocabulary.h"

namespace ZqmRestApi::RecoveryPoints {
namespace {

using Por::ConstUnit;
using Por::Util::GetValue;

// Empty for a value without a name.
std::string NameOf(std::uint32_t value, EnumNameTable names) {
  const auto found = std::ranges::find(names, value, &EnumName::value);
  return std::string(found != names.end() ? found->name : "");
}

Json::Value GetAgentKind(const ConstUnit& agent) {
  return std::string(LookupValue(ReadStringValue(agent.Get("Id")), kAgentKindsByGuid));
}

Names ConvertToSet(const Json::Value& texts) {
  Names names;
  for (const Json::Value& text : texts) names.insert(text.asString());
  return names;
}

bool HasAnyAgentKind(const ConstUnit& machine, const auto& kinds) {
  const Names installed = ConvertToSet(ProcessArray(machine.Get("Agents"), GetAgentKind));
  return std::ranges::any_of(
      kinds, [&installed](std::string_view kind) { return installed.contains(kind); });
}

bool HasAgentForDataType(std::string_view type, const ConstUnit& machine) {
  return HasAnyAgentKind(machine, LookupNames(type, kAgentKindsByDataType));
}

struct Actions {
  void Offer(std::string_view key, std::span<const Pair> table) {
    offered.merge(LookupNames(key, table));
  }

  Json::Value ToJson() const {
    Json::Value names;
    for (const std::string& name : offered) {
      if (!withheld.contains(name)) names.append(name);
    }
    if (names.empty()) names.append("needChangeAgent");
    return names;
  }

  Names offered;
  Names withheld;
};

void OfferForApplications(Actions& actions, const ConstUnit& attributes, const ConstUnit& machine) {
  const ConstUnit metadata = attributes.Get("MetaInformation");
  if (!metadata.IsArray() || metadata.GetArraySize() == 0) return;

  Json::Value applications;
  ConvertApplications(metadata, applications);
  for (const std::string& application : ConvertToSet(applications)) {
    if (!HasAgentForDataType(application, machine)) continue;
    if (!HasAnyAgentKind(machine, kEsxWindowsAgentKinds))
      actions.Offer(application, kApplicationActions);
    if (!HasAnyAgentKind(machine, kApplicationAgentKinds))
      actions.Offer(application, kApplicationInstanceActions);
  }

  const ConstUnit settings = attributes.Get(".Archive.Settings.Attributes");
  if (applications.empty() && settings.IsArray() &&
      GetArchiveAttribute(settings, kSqlActionsAttribute) == "1") {
    actions.Offer("mssql", kApplicationInstanceActions);
  }
}

void AdjustForImage(Actions& actions, const ConstUnit& attributes, const ConstUnit& machine,
                    const Dori::Gxt::ItemKey& key) {
  const std::string_view resourceType = LookupValue(key.GetItemType(), kResourceTypesByTypeId);
  if (resourceType.empty() || resourceType == "machine" || resourceType == "virtual_machine") {
    OfferForApplications(actions, attributes, machine);
  } else {
    actions.withheld.insert({"runAsVm", "restoreDisks", "restoreFiles"});
    actions.Offer(LookupValue(resourceType, kDataTypesByResourceType), kActionsByDataType);
  }
}

}  // namespace

Json::Value GetAvalibleActions(const ConstUnit& attributes, const ConstUnit& machine,
                               const Dori::Gxt::ItemKey& key) {
  const auto typeNumber = GetValue<Por::DWord>(attributes.Get(".Archive.Type"));
  const std::string location = ReadStringValue(attributes.Get(".Location.Kind.LocationKind"));
  if (typeNumber == 0 || location.empty()) return Json::arrayValue;

  const std::string type = NameOf(typeNumber, kDataTypeNames);
  Actions actions{.withheld = LookupNames(type, kExcludedActionsByDataType)};
  if (type.empty()) {
    ZQM_LOG_INFO("Invalid backup kind type %s", Common::EscapeForLog(type).c_str());
  } else if (HasAgentForDataType(type, machine)) {
    actions.Offer(type, kActionsByDataType);
  }
  if (type == "image") AdjustForImage(actions, attributes, machine, key);

  if (!FindValue(location, kDownloadActionsByLocation))
    ZQM_LOG_INFO("Unknown backup location type %s", Common::EscapeForLog(location).c_str());
  actions.Offer(location, kDownloadActionsByLocation);

  if (NameOf(GetValue<Por::DWord>(machine.Get(".OS.OSType")), kOsTypeNames) == "macosx") {
    actions.withheld.insert({"restoreDisks", "runAsVm"});
  }
  return actions.ToJson();
}

}  // namespace ZqmRestApi::RecoveryPoints
