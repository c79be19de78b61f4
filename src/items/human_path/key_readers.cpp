#include "items/human_path/key_readers.h"

#include "items/keys/key_unit.h"
#include "por/handle/value_getter.h"
#include "por/model/visit.h"
#include "por/ops/properties.h"

namespace Dori::Human {
namespace {

constexpr Por::Title kAlternativeNames = "AlternativeNames";

const Por::View::Unit* FindKey(const KeySource& source, const Por::Title& key) {
  const auto* property = source != nullptr ? Por::Util::FindPropertyValue(*source, key) : nullptr;
  return property != nullptr ? &property->GetValue() : nullptr;
}

template <typename T>
std::optional<T> ReadScalar(const KeySource& source, const Por::Title& key) {
  const Por::View::Unit* unit = FindKey(source, key);
  const auto* value = unit != nullptr ? Por::AsValue<T>(*unit) : nullptr;
  return value != nullptr ? std::optional<T>(value->Get()) : std::nullopt;
}

template <typename T>
std::vector<T> ReadArray(const KeySource& source, const Por::Title& key,
                         T (*convert)(const Por::View::Unit&)) {
  try {
    const Por::View::Unit* unit = FindKey(source, key);
    if (unit == nullptr || !Por::Util::IsArray(*unit)) return {};
    std::vector<T> values;
    Por::ForEach(Por::AccessArray(*unit),
                 [&](const Por::View::Unit& element) { values.push_back(convert(element)); });
    return values;
  } catch (const Common::Error&) {
    return {};
  }
}

Common::String ToText(const Por::View::Unit& unit) {
  return Por::Util::GetValue<Common::String>(unit);
}

std::string ToUtf8(const Por::View::Unit& unit) { return Common::ConvertToUtf8(ToText(unit)); }

}  // namespace

std::vector<std::string> ReadStringArray(const KeySource& source, const Por::Title& key) {
  return ReadArray(source, key, ToUtf8);
}

std::vector<Common::String> ReadTextArray(const KeySource& source, const Por::Title& key) {
  return ReadArray(source, key, ToText);
}

std::optional<Common::String> ReadText(const KeySource& source, const Por::Title& key) {
  return ReadScalar<Common::String>(source, key);
}

bool ReadBoolFlag(const KeySource& source, const Por::Title& key, bool fallback) {
  return ReadScalar<bool>(source, key).value_or(fallback);
}

std::vector<Gxt::ItemKey> ReadFixedResolveRoots(const Gxt::ItemType& type) {
  return ReadArray(type.GetExtensions(), "FixedResolveRoots", Gxt::Unit2ItemKey);
}

std::vector<std::string> ReadResolveRoots(const Gxt::ItemType& type) {
  return ReadStringArray(type.GetExtensions(), "ResolveRoots");
}

std::vector<std::string> ReadResolveShadowLayer(const Gxt::ItemType& type) {
  return ReadStringArray(type.GetExtensions(), "ResolveShadowLayer");
}

std::vector<Common::String> ReadHumanPathRefs(const Gxt::ItemType& type) {
  return ReadTextArray(type.GetExtensions(), "HumanPathRefs");
}

std::vector<Common::String> ReadTypeAlternativeNames(const Gxt::ItemType& type) {
  return ReadTextArray(type.GetExtensions(), kAlternativeNames);
}

bool IsResolveExpert(const Gxt::ItemType& type) {
  return ReadBoolFlag(type.GetExtensions(), "ResolveExpert", false);
}

std::vector<std::string> ReadHumanResponsibilityLayer(const Gxt::ItemType& type) {
  // The providers publish it in this spelling.
  return ReadStringArray(type.GetExtensions(), "HumanResponsibiliyLayer");
}

std::vector<Common::String> ReadHumanProtocols(const Gxt::ItemType& type) {
  return ReadTextArray(type.GetExtensions(), "HumanProtocols");
}

std::vector<Common::String> ReadItemAlternativeNames(const Gxt::Item& item) {
  return ReadTextArray(item.GetAttributes(), kAlternativeNames);
}

std::optional<bool> ReadCaseSensitiveResolveFlag(const Gxt::Item& item) {
  return ReadScalar<bool>(item.GetAttributes(), "CaseSensitiveResolveFlag");
}

std::int32_t ReadHumanRouteType(const Gxt::Item& item) {
  return ReadScalar<Por::SDWord>(item.GetAttributes(), "HumanRouteType").value_or(0);
}

bool ReadHumanMatchByDisplayName(const KeySource& source, bool fallback) {
  return ReadBoolFlag(source, "HumanMatchByDisplayName", fallback);
}

std::optional<Gxt::ItemKey> ReadFixedHumanRoot(const KeySource& source) {
  const Por::View::Unit* unit = FindKey(source, "FixedHumanRoot");
  return unit != nullptr ? std::optional(Gxt::Unit2ItemKey(*unit)) : std::nullopt;
}

}  // namespace Dori::Human
