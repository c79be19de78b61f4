/*
 * Turns one slice into its JSON document. Most properties are copied or converted by a constant
 * table of fields; the actions are computed apart, from the machine and the key as well as the
 * slice. Helpers whose result is a bool decide whether their property appears at all, while the
 * others supply a value whenever they are called. Nothing is changed in the slice.
 */
#include "rest/recovery_points/slice.h"

#include "common/text/strings.h"
#include "por/handle/value_getter.h"
#include "rest/convert/common_converter.h"
#include "rest/recovery_points/actions.h"
#include "rest/recovery_points/attributes.h"
#include "rest/recovery_points/vocabulary.h"

namespace ZqmRestApi::RecoveryPoints {
namespace {

using Por::ConstUnit;

constexpr char kArchiveAttributes[] = ".Attributes.Archive.Settings.Attributes";
constexpr char kMetadata[] = ".Attributes.MetaInformation";
constexpr std::string_view kOnlinePrefix = "ovds:/online";

Json::Value ConvertSliceKey(const ConstUnit& unit) {
  constexpr Pair kShares[] = {{"//", "smb:/"}, {"nfs://", "nfs:/"}};
  const std::string text = ReadStringValue(unit);
  for (const auto& [prefix, scheme] : kShares) {
    if (text.starts_with(prefix)) return std::string(scheme) + text.substr(prefix.size());
  }
  return text.starts_with(kOnlinePrefix) || Common::EqualsIgnoringAsciiCase(text, "cloud")
             ? text
             : "local:" + text;
}

bool ConvertLocation(const ConstUnit& attributes, Json::Value& out) {
  // Asks for the path first, so that a missing one reads as empty text and does not throw.
  const auto read = [&attributes](const char* path) {
    return attributes.Has(path) ? ReadStringValue(attributes.Get(path)) : std::string();
  };
  const std::string kind = read(".Location.Kind.LocationKind");
  // One kind has a fixed name, whatever the unit says. An online location keeps its own name and
  // gets the general one only when it has none. If the name is still empty, the property is left
  // out.
  std::string name = kind == "QPL_LOCATION" ? "Tavrel" : read(".Location.Name");
  if (name.empty() && kind == "ONLINE_LOCATION") name = "Cloud";
  out = name;
  return !name.empty();
}

// Takes the whole slice, since the answer depends on its id as well as on its attributes. A hidden
// size is null and not 0, so it cannot be taken for an empty backup, and the stored size is not
// read in that case. The Has test keeps GetArchiveAttribute from throwing when there is no
// attribute array.
Json::Value ConvertDataSize(const ConstUnit& slice) {
  const bool hidden =
      ReadStringValue(slice.Get("ID")).starts_with(kOnlinePrefix) ||
      (slice.Has(kArchiveAttributes) &&
       GetArchiveAttribute(slice.Get(kArchiveAttributes), kHiddenSizeAttribute) == "1");
  return hidden ? Json::Value()
                : Json::UInt64{Por::Util::GetValue<Por::QWord>(slice.Get(".Attributes.Size"))};
}

template <const auto& kName>
bool AsTextAttribute(const ConstUnit& attributes, Json::Value& out) {
  return ConvertTextAttribute(kName, attributes, out);
}

// Named arrays, because a string literal cannot be a template argument; AsTextAttribute takes them
// by reference.
constexpr char kPlanName[] = "plan-name";
constexpr char kResourceName[] = "resource-name";
constexpr char kResourceType[] = "resource-type";
constexpr char kIsVm[] = "is_vm";

}  // namespace

Json::Value ConvertSlice(const ConstUnit& slice, const ConstUnit& machine,
                         const Dori::Gxt::ItemKey& key) {
  // Holds the machine and the key by reference, which is enough as the mapper uses it only during
  // this call.
  const auto actions = [&](const ConstUnit& attributes) {
    return GetAvalibleActions(attributes, machine, key);
  };
  static constexpr Field kKey[] = {{{"ID", "SliceKey"}, ConvertSliceKey}};
  static constexpr Field kFields[] = {
      FilteredField({"Attributes", "Location"}, ConvertLocation),
      FilteredField({kArchiveAttributes, "backupPlan"}, AsTextAttribute<kPlanName>),
      FilteredField({kArchiveAttributes, "resourceName"}, AsTextAttribute<kResourceName>),
      FilteredField({kArchiveAttributes, "resourceType"}, AsTextAttribute<kResourceType>),
      {{".Attributes.Archive.Settings.ProtectedByPassword", "ProtectedByPassword"}},
      {{".Attributes.Archive.Type", "ArchiveType"}},
      {{".Attributes.CreationTime", "ItemSliceTime"}, ConvertUnixTime},
      {{".Attributes.IsSliceDeleted", "IsSliceDeleted"}},
      {{".Attributes.Location.Kind.LocationKind", "LocationKind"}},
      {{".Attributes.Kind", ".ItemSliceKind.Type"}},
      {{".Attributes.Location.ID", "LocationId"}, ConvertSliceKey},
      {{"", "DataSize"}, ConvertDataSize},
      {{".Attributes.SliceUri", "ItemSliceFile"}},
      FilteredField({kMetadata, "vmMetadata"}, AsTextAttribute<kIsVm>),
      FilteredField({kMetadata, "vmKind"}, ConvertVmKind),
      FilteredField({kMetadata, "applications"}, ConvertApplications),
      {{".DisplayedName", "ItemSliceName"}},
  };
  // The actions depend on the machine and the key, so they are no constant of the table.
  PorJsonMapper mapper(slice);
  mapper.MapFields(kKey);
  // Hands over "Attributes" and not the slice, so the paths in GetAvalibleActions begin one level
  // lower: ".Archive.Type" there is ".Attributes.Archive.Type" in the table above.
  mapper.MapConverted({"Attributes", "AvailableActions"}, actions);
  mapper.MapFields(kFields);
  // Gives up the mapper's contents, so it has to come after the last mapping.
  return std::move(mapper).GetResult();
}

}  // namespace ZqmRestApi::RecoveryPoints
