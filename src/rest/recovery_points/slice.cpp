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
  const auto read = [&attributes](const char* path) {
    return attributes.Has(path) ? ReadStringValue(attributes.Get(path)) : std::string();
  };
  const std::string kind = read(".Location.Kind.LocationKind");
  std::string name = kind == "QPL_LOCATION" ? "Tavrel" : read(".Location.Name");
  if (name.empty() && kind == "ONLINE_LOCATION") name = "Cloud";
  out = name;
  return !name.empty();
}

Json::Value ConvertDataSize(const ConstUnit& slice) {
  const bool hidden =
      ReadStringValue(slice.Get("ID")).starts_with(kOnlinePrefix) ||
      (slice.Has(kArchiveAttributes) &&
       GetArchiveAttribute(slice.Get(kArchiveAttributes), kHiddenSizeAttribute) == "1");
  return hidden ? Json::Value()
                : Json::UInt64{Por::Util::GetValue<Por::QWord>(slice.Get(".Attributes.Size"))};
}

PorJsonMapper::Filter TextAttribute(std::string_view name) {
  return std::bind_front(ConvertTextAttribute, name);
}

}  // namespace

Json::Value ConvertSlice(const ConstUnit& slice, const ConstUnit& machine,
                         const Dori::Gxt::ItemKey& key) {
  const auto actions = [&](const ConstUnit& attributes) {
    return GetAvalibleActions(attributes, machine, key);
  };
  PorJsonMapper mapper(slice);
  mapper.MapConverted({"ID", "SliceKey"}, ConvertSliceKey);
  mapper.MapConverted({"Attributes", "AvailableActions"}, actions);
  mapper.MapIf({"Attributes", "Location"}, ConvertLocation);
  mapper.MapIf({kArchiveAttributes, "backupPlan"}, TextAttribute("plan-name"));
  mapper.MapIf({kArchiveAttributes, "resourceName"}, TextAttribute("resource-name"));
  mapper.MapIf({kArchiveAttributes, "resourceType"}, TextAttribute("resource-type"));
  mapper.Map({".Attributes.Archive.Settings.ProtectedByPassword", "ProtectedByPassword"});
  mapper.Map({".Attributes.Archive.Type", "ArchiveType"});
  mapper.MapConverted({".Attributes.CreationTime", "ItemSliceTime"}, ConvertUnixTime);
  mapper.Map({".Attributes.IsSliceDeleted", "IsSliceDeleted"});
  mapper.Map({".Attributes.Location.Kind.LocationKind", "LocationKind"});
  mapper.Map({".Attributes.Kind", ".ItemSliceKind.Type"});
  mapper.MapConverted({".Attributes.Location.ID", "LocationId"}, ConvertSliceKey);
  mapper.MapConverted({"", "DataSize"}, ConvertDataSize);
  mapper.Map({".Attributes.SliceUri", "ItemSliceFile"});
  mapper.MapIf({kMetadata, "vmMetadata"}, TextAttribute("is_vm"));
  mapper.MapIf({kMetadata, "vmKind"}, ConvertVmKind);
  mapper.MapIf({kMetadata, "applications"}, ConvertApplications);
  mapper.Map({".DisplayedName", "ItemSliceName"});
  return std::move(mapper).GetResult();
}

}  // namespace ZqmRestApi::RecoveryPoints
