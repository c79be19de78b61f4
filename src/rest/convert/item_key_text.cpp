#include "rest/convert/item_key_text.h"

#include <algorithm>
#include <map>

#include "common/text/strings.h"
#include "common/text/wide_forms.h"
#include "http/errors.h"
#include "items/keys/well_known.h"
#include "json/strict.h"
#include "por/handle/value_getter.h"
#include "por/ops/properties.h"
#include "por/ops/value_text.h"
#include "rest/convert/por_converter.h"

namespace ZqmRestApi {
namespace {

using namespace Dori::Gxt;

// A key unit's scalar properties as texts, by name.
using Properties = std::map<Common::String, Common::String>;

// A full name and its brief form.
using ShortName = TextPair;

constexpr ShortName kItemTypeShortNames[] = {
    {kPhysicalInstanceType, "phm"},
    {kVirtualInstanceType, "vm"},
    {"vdl::groups::physical_machines", "phm-group"},
    {"vdl::groups::virtual_machines", "vm-group"},
    {"vdl::physical_machines", "phm-root"},
    {"vdl::virtual_machines", "vm-root"},
};

constexpr ShortName kKindShortNames[] = {{kDisksKind, "disks"}, {kFilesKind, "files"}};

constexpr char kUrlType[] = "url";

// Empty when the table has none.
std::string_view BriefName(std::span<const ShortName> table, std::string_view full) {
  return LookupValue(full, table);
}

std::string_view FullName(std::span<const ShortName> table, std::string_view brief) {
  const auto row = std::ranges::find(table, brief, &ShortName::second);
  return row != table.end() ? row->first : "";
}

Common::String PropertyNameOf(const Common::Guid& tag) { return Common::GuidToWideString(tag); }

// The names of the two tags of the dot form, written once.
const Common::String& KindTagName() {
  static const Common::String name = PropertyNameOf(kKindTag);
  return name;
}

const Common::String& MachineIdTagName() {
  static const Common::String name = PropertyNameOf(kMachineIdTag);
  return name;
}

// Not through a handle: a tag may have a name that no path can address.
std::string ReadString(const Por::ConstUnit& key, const Por::Title& name) {
  try {
    return Por::Util::GetText(Por::Util::GetPropertyValue(key.GetUnit(), name).GetValue());
  } catch (const Common::Error& cause) {
    Por::Util::Detail::ThrowFailedToConvert(key.GetProperty(name), cause);
  }
}

bool HasOnlyDotFormProperties(const Properties& properties) {
  static const Common::String known[] = {u"ItemType", u"LocalID", KindTagName(),
                                         MachineIdTagName()};
  return std::ranges::all_of(properties, [](const auto& property) {
    return std::ranges::count(known, property.first) != 0;
  });
}

std::string WriteDotForm(std::string_view shortType, const Por::ConstUnit& key,
                         const Properties& properties) {
  const auto read = [&](const Common::String& name) {
    return properties.contains(name) ? ReadString(key, name) : std::string();
  };
  std::string id = std::string(shortType) + '.' + read(u"LocalID");
  const auto append = [&id](std::string_view piece) {
    if (!piece.empty()) id.append(".").append(piece);
  };
  if (const auto tag = properties.find(KindTagName()); tag != properties.end()) {
    const std::string kind = Common::ConvertToUtf8(tag->second);
    const std::string_view shortKind = BriefName(kKindShortNames, kind);
    append(shortKind.empty() ? kind : shortKind);
  }
  append(read(MachineIdTagName()));
  return id;
}

std::string WriteArrayForm(const Por::ConstUnit& key, const Properties& properties) {
  Json::Value pairs;
  for (const auto& [name, text] : properties) {
    Json::Value& pair = pairs.append(Json::Value());
    pair.append(Common::ConvertToUtf8(name));
    pair.append(ReadString(key, name));
  }
  return StrictJson::WriteCompact(pairs);
}

Common::Error InvalidFormat(const std::string& id,
                            Common::LineTag where = Common::LineTag::Here()) {
  return {Http::kWrongFormat, "Invalid format itemKey: " + id, where};
}

ItemKey ReadArrayForm(const std::string& id) {
  Json::Value pairs;
  if (!StrictJson::Parse(id, pairs)) {
    throw Common::Error(Http::kBadRequest, "Failed to parse request json: " + id);
  }
  std::string localId;
  std::string itemType;
  std::map<std::string, std::string> tags;
  for (const Json::Value& pair : pairs) {
    if (!StrictJson::IsArray(pair) || pair.size() != 2) throw InvalidFormat(id);
    const std::string name = StrictJson::AsString(pair[0]);
    const std::string value = StrictJson::AsString(pair[1]);
    if (name == "LocalID") {
      localId = value;
    } else if (name == "ItemType") {
      itemType = value;
    } else {
      tags.try_emplace(name, value);
    }
  }

  ItemKey key(Common::ToUtf16String(localId), itemType);
  for (const auto& [name, value] : tags) {
    // Different names can give one GUID; the last of them counts.
    const Common::Guid tag = Common::ParseGuidOrNull(name);
    key.RemoveTag(tag);
    key.SetTag({tag, value});
  }
  return key;
}

ItemKey ReadDotForm(const std::string& id) {
  const std::vector<std::string_view> pieces = Common::Split(id, '.');
  if (pieces.size() < 2) throw InvalidFormat(id);
  const Common::String localId = Common::ToUtf16String(pieces[1]);
  if (pieces[0] == kUrlType) return {localId, kUrlType};

  ItemKey key(localId, std::string(FullName(kItemTypeShortNames, pieces[0])));
  if (pieces.size() > 2) key.SetTag({kKindTag, std::string(pieces[2])});
  if (pieces.size() > 3) key.SetTag({kMachineIdTag, std::string(pieces[3])});
  return key;
}

// The id of SerializeItemKey, unquoted.
std::string IdOf(const Por::ConstUnit& key) {
  const std::string itemType = ReadString(key, "ItemType");
  Properties properties;
  Por::Util::CompositeToStringMap(key.GetUnit(), properties);
  if (itemType == kVirtualInstanceType) properties.erase(KindTagName());

  const std::string_view shortType = BriefName(kItemTypeShortNames, itemType);
  return !shortType.empty() && HasOnlyDotFormProperties(properties)
             ? WriteDotForm(shortType, key, properties)
             : WriteArrayForm(key, properties);
}

}  // namespace

Json::Value SerializeItemKey(const Por::ConstUnit& key) { return IdOf(key); }

void WriteItemKey(const Por::ConstUnit& key, std::string& text) {
  StrictJson::AppendQuoted(IdOf(key), text);
}

ItemKey DeserializeItemKey(const Json::Value& id) {
  const std::string text = StrictJson::AsString(id);
  return text.starts_with('[') ? ReadArrayForm(text) : ReadDotForm(text);
}

}  // namespace ZqmRestApi
