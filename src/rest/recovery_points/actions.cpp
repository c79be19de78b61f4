/*
 * Works out the names of the actions that a client is offered for one slice. Lookups by data type,
 * application, resource type and location fill two sets, the offered and the withheld names, and
 * the agents on the machine decide whether some of the lookups take place. The withheld names are
 * subtracted only at the end, so it does not matter whether a name is offered before or after it
 * is withheld.
 */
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

// An agent whose id is not in the table adds an empty name at most. That matches nothing, because
// LookupNames drops empty pieces from the kinds that are asked for.
Names GetAgentKinds(const ConstUnit& machine) {
  Names kinds;
  ForEachElement(machine.Get("Agents"), [&kinds](const ConstUnit& agent) {
    kinds.emplace(LookupValue(ReadStringValue(agent.Get("Id")), kAgentKindsByGuid));
  });
  return kinds;
}

bool HasAnyAgentKind(const ConstUnit& machine, const auto& kinds) {
  const Names installed = GetAgentKinds(machine);
  return std::ranges::any_of(
      kinds, [&installed](std::string_view kind) { return installed.contains(kind); });
}

// One fitting agent is enough: "mssql" is satisfied by "win_esx" alone. A type without a row, such
// as "sdk", asks for no kinds, and any_of over nothing is false.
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
  // Ends the whole function, so without metadata the SQL attribute further down is not consulted
  // either.
  if (!metadata.IsArray() || metadata.GetArraySize() == 0) return;

  const std::vector<std::string> pieces = GetApplications(metadata);
  const Names applications(pieces.begin(), pieces.end());
  for (const std::string& application : applications) {
    if (!HasAgentForDataType(application, machine)) continue;
    // For "mssql", a machine whose only agent is "ms_sql" gets restoreSql but not
    // restoreSqlInstance. One whose only agent is "win_esx" gets both, from the second table.
    if (!HasAnyAgentKind(machine, kEsxWindowsAgentKinds))
      actions.Offer(application, kApplicationActions);
    if (!HasAnyAgentKind(machine, kApplicationAgentKinds))
      actions.Offer(application, kApplicationInstanceActions);
  }

  const ConstUnit settings = attributes.Get(".Archive.Settings.Attributes");
  // IsArray is tested first because GetArchiveAttribute throws for a unit that is no array. An
  // absent attribute compares unequal to "1". No agent is asked for on this path.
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
    // A database or mailbox inside an image is not restored as a disk or machine. "mssql_database"
    // leads to "mssql" and its SQL restores, while "group" has no data type and gains nothing in
    // exchange for what is withheld.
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

  const std::string type = LookupEnumName(typeNumber, kDataTypeNames, "");
  Actions actions{.withheld = LookupNames(type, kExcludedActionsByDataType)};
  if (type.empty()) {
    ZQM_LOG_INFO("Invalid backup kind type %s", type.c_str());
  } else if (HasAgentForDataType(type, machine)) {
    actions.Offer(type, kActionsByDataType);
  }
  if (type == "image") AdjustForImage(actions, attributes, machine, key);

  if (!FindValue(location, kDownloadActionsByLocation))
    ZQM_LOG_INFO("Unknown backup location type %s", location.c_str());
  // Needs no agent: a slice in a local folder can offer downloadFiles even when the machine has no
  // agent for its type.
  actions.Offer(location, kDownloadActionsByLocation);

  if (LookupEnumName(GetValue<Por::DWord>(machine.Get(".OS.OSType")), kOsTypeNames, "") ==
      "macosx") {
    actions.withheld.insert({"restoreDisks", "runAsVm"});
  }
  return actions.ToJson();
}

}  // namespace ZqmRestApi::RecoveryPoints
