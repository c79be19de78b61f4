/*
 * Works out which route types may name an item, and which protocols belong to a route type.
 * GetResponsibilities first builds a record for the item's own type and then walks the types of
 * the hierarchy. Experts whose layer lists the type add records of their own, while an expert
 * without a layer can only become the delegate of the own record.
 */
#include "items/human_path/responsibility.h"

#include <algorithm>
#include <functional>

namespace Dori::Human {
namespace {

void ForEachType(const Gxt::Hierarchy& hierarchy, std::function<void(const Gxt::ItemType&)> visit) {
  struct Visitor final : Gxt::ItemTypeConsumer {
    bool Consume(const std::shared_ptr<Gxt::ItemType>& type) override {
      visit(*type);
      // False lets the walk go on to the next type.
      return false;
    }

    std::function<void(const Gxt::ItemType&)> visit;
  } visitor;
  visitor.visit = std::move(visit);
  hierarchy.ForEachType(visitor);
}

std::optional<Common::String> GetRouteType(const Gxt::ItemType& type) {
  const std::vector<Common::String> names = ReadTypeAlternativeNames(type);
  // Only the first alternative name serves as the route type.
  return names.empty() ? std::nullopt : std::optional(names.front());
}

std::optional<Responsibility> MakeResponsibility(const Gxt::ItemType& type) {
  const std::optional<Common::String> routeType = GetRouteType(type);
  if (!routeType) return std::nullopt;
  Responsibility responsibility{.routeType = *routeType};
  responsibility.settings.LoadFromType(type);
  return responsibility;
}

}  // namespace

std::vector<Responsibility> GetResponsibilities(const Gxt::ItemKey& key,
                                                const Gxt::Hierarchy& hierarchy) {
  const std::shared_ptr<Gxt::ItemType> subject = hierarchy.FindType(key.GetItemType());
  if (subject == nullptr) return {};

  std::vector<Responsibility> responsibilities;
  std::optional<Responsibility> own;
  // A proxied type gets no record of its own and so no delegate, but experts may still add theirs.
  if (!Gxt::IsProxiedType(*subject)) own = MakeResponsibility(*subject);

  ForEachType(hierarchy, [&](const Gxt::ItemType& type) {
    if (!IsResolveExpert(type)) return;
    const std::vector<std::string> layer = ReadHumanResponsibilityLayer(type);
    if (std::ranges::count(layer, subject->GetID()) != 0) {
      if (auto expert = MakeResponsibility(type)) responsibilities.push_back(std::move(*expert));
    } else if (layer.empty() && own && !own->delegate &&
               std::ranges::count(ReadHumanProtocols(type), own->routeType) != 0) {
      // If the own route type is "smb", an expert without a layer that lists "smb" as a protocol
      // and is named "file" makes the delegate "file". The first such expert wins; one without a
      // route type leaves the delegate empty for a later one.
      own->delegate = GetRouteType(type);
    }
  });

  if (own) responsibilities.push_back(std::move(*own));
  return responsibilities;
}

std::vector<Common::String> CollectHumanProtocols(const Common::String& routeType,
                                                  const Gxt::Hierarchy& hierarchy) {
  std::vector<Common::String> protocols;
  ForEachType(hierarchy, [&](const Gxt::ItemType& type) {
    // A type without a route type never compares equal, so it is skipped.
    if (GetRouteType(type) != routeType) return;
    for (Common::String& protocol : ReadHumanProtocols(type)) {
      // Looks at the last entry only: a, a, b, a becomes a, b, a.
      if (protocols.empty() || protocols.back() != protocol)
        protocols.push_back(std::move(protocol));
    }
  });
  return protocols;
}

}  // namespace Dori::Human
