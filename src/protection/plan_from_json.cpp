#include "protection/plan_from_json.h"

#include <stdexcept>

#include "common/text/format_message.h"
#include "common/text/strings.h"
#include "common/time/time_format.h"
#include "items/keys/well_known.h"
#include "json/strict.h"
#include "location/location_from_json.h"
#include "por/ops/arrays.h"
#include "por/ops/properties.h"
#include "por/serialize/layout.h"
#include "por/typed_json/json_to_unit.h"
#include "protection/errors.h"
#include "protection/plan.h"

namespace Dori::Protection {
namespace {

using StrictJson::HasMember;
using StrictJson::Member;

constexpr std::string_view kGroupItemType = "vdl::resources::group";
constexpr Por::QWord kSourceVersion = 1;

std::string Text(const Json::Value& object, std::string_view name) {
  return StrictJson::AsString(Member(object, name));
}

void RequireObject(const Json::Value& value, const std::string& what) {
  if (!StrictJson::IsObject(value)) throw std::runtime_error(what + " is not a JSON object");
}

// What a plan's "sourceType" says about each of its sources.
struct SourceType {
  std::string_view kind;
  bool proxied;
};

SourceType ParseSourceType(std::string_view text) {
  const auto has = [text](std::string_view word) { return text.find(word) != text.npos; };
  SourceType type{.kind = Gxt::kDisksKind, .proxied = has(".proxied")};
  if (has("files")) {
    type.kind = Gxt::kFilesKind;
  } else if (has("system_state")) {
    type.kind = Gxt::kSystemStateKind;
  }
  return type;
}

// A source describes either an item, or a resource, which is known by its "item_name".
Json::Value ToItemForm(const Json::Value& source, const SourceType& type) {
  if (!HasMember(source, "item_name")) return source;

  Json::Value tags;
  tags[Common::GuidToString(Gxt::kKindTag)] = std::string(type.kind);
  if (type.proxied) {
    tags[Common::GuidToString(Gxt::kMachineIdTag)] = source["agent_id"];
    if (!Text(source, "resource_id").empty()) {
      tags[Common::GuidToString(Gxt::kResourceTag)] = source["resource_id"];
    }
  }
  Json::Value item = source;
  item["displayName"] = source["item_name"];
  item["itemType"] = source["type"];
  item["tags"] = std::move(tags);
  return item;
}

Por::Unit ParseItemKeyFromBM(const Json::Value& source) {
  Por::Unit key;
  key.Get("LocalID").SetString(Text(source, "id"));
  key.Get("ItemType").SetString(Text(source, "itemType"));
  const Json::Value& tags = Member(source, "tags");
  for (auto tag = tags.begin(); tag != tags.end(); ++tag) {
    // Not through a handle: the sender's name must never be read as a path.
    const Por::Title name = Common::ToUtf16String(StrictJson::AsString(tag.key()));
    Por::Util::AddProperty(key.GetUnit(), name,
                           Por::MakeStringUnit(StrictJson::AsString(*tag), key.GetFactory()),
                           key.GetFactory());
  }
  return key;
}

Por::Construction::UnitPtr MakeStringArray(const Json::Value& texts) {
  const auto& factory = Por::GetFactory();
  auto array = factory.CreateArray();
  for (const Json::Value& text : texts) {
    Por::AddUnitToArray(*array, Por::MakeStringUnit(StrictJson::AsString(text), factory));
  }
  return array;
}

Por::Unit MakeProtectionSource(const Json::Value& source) {
  Por::Unit unit(Por::kCompositeTag);
  unit.GetTrait("Is").Set("Dori::Dto::ProtectionSource");
  unit.GetTrait(Por::Serialization::kVersionTrait)
      .Set(unit.GetFactory().CreateQWord(kSourceVersion));
  unit.Get("Options").SetNil();
  unit.Get("Options").GetTrait(Por::Serialization::kEmptyTrait).SetNil();
  unit.Get("Key").Set(ParseItemKeyFromBM(source).GetUnit());
  if (HasMember(source, "excluded") && StrictJson::IsArray(source["excluded"])) {
    unit.Get("Excluded").Set(MakeStringArray(source["excluded"]));
  }
  return unit;
}

Por::Unit MakeCacheSource(const Json::Value& source) {
  Por::Unit unit;
  unit.Get("DisplayName").SetString(Text(source, "displayName"));
  unit.Get("ID").Set(ParseItemKeyFromBM(source).GetUnit());
  if (Text(source, "itemType") == kGroupItemType) unit.Get("GroupID").SetString(Text(source, "id"));
  return unit;
}

void StoreIdentity(const Json::Value& plan, const Por::Unit& unit) {
  unit.Get("ID").SetGuid(Common::ParseGuidOrNull(Text(plan, "id")));
  Por::MarkAsPrimaryKey(unit.Get("ID"));
  unit.Get("DmlTimeStamp")
      .SetSQWord(static_cast<std::int64_t>(Common::ParseIsoTime(Text(plan, "updatedAt"))));
  unit.Get("Enabled").SetDWord(StrictJson::AsBool(Member(plan, "enabled")) ? 1 : 0);
  if (Member(plan, "planHash").isString()) {
    unit.Get("Hash").SetGuid(Common::ParseGuidOrNull(Text(plan, "planHash")));
  }
  unit.Get("Origin").SetDWord(Text(plan, "origin") == "local" ? PlanOrigin::kLocal
                                                              : PlanOrigin::kCentralized);
}

void StoreSources(const Json::Value& plan, const Por::Unit& unit) {
  const SourceType type = ParseSourceType(Text(plan, "sourceType"));
  auto inclusions = unit.GetFactory().CreateArray();
  auto cache = unit.GetFactory().CreateArray();
  for (const Json::Value& given : Member(plan, "sources")) {
    RequireObject(given, "A source");
    const Json::Value source = ToItemForm(given, type);
    Por::AddUnitToArray(*inclusions, MakeProtectionSource(source).Copy());
    Por::AddUnitToArray(*cache, MakeCacheSource(source).Copy());
  }
  unit.Get(".Target.Inclusions").Set(std::move(inclusions));
  unit.Get(".__cache.Sources").Set(std::move(cache));
}

void StoreMissingTenant(const Json::Value& plan, const Por::Unit& unit) {
  if (unit.Has("Tenant")) return;
  const Por::Unit tenant = LocationManagement::LocationFromJson(Member(plan, "tenant"));
  if (tenant) unit.Get("Tenant").Set(tenant.GetUnit());
}

Common::Error MakePlanParseError(const std::string& text, const Json::Value& plan,
                                 Common::LineTag where = Common::LineTag::Here()) {
  return {kPlanParseFailed, text, {{"plan", Common::Trim(StrictJson::WriteCompact(plan))}}, where};
}

}  // namespace

Por::Unit ParsePlanFromBM(const Json::Value& plan) {
  constexpr char kFailure[] = "Failed to parse plan returned by Backup Manager.";
  try {
    RequireObject(plan, "The plan");
    const Por::Unit unit = Por::Util::ConvertJsonToUnit(Member(plan, "legacyPlan"));
    StoreIdentity(plan, unit);
    StoreSources(plan, unit);
    StoreMissingTenant(plan, unit);
    return unit;
  } catch (const Common::Error& cause) {
    throw MakePlanParseError(kFailure, plan).WithReason(cause);
  } catch (const std::exception& cause) {
    throw MakePlanParseError(Common::FormatMessage("{0} {1}", kFailure, cause.what()), plan);
  }
}

}  // namespace Dori::Protection
