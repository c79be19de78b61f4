#include "por/ops/pair_walks.h"

#include <algorithm>

#include "por/model/visit.h"
#include "por/ops/compare.h"
#include "por/ops/properties.h"

namespace Por::Util {
namespace {

const View::Property* FindPartner(const View::CompositeValue& composite,
                                  const View::Property& property) {
  return FindProperty(composite, property.GetName());
}

const View::Trait* FindPartner(const View::Traits& traits, const View::Trait& trait) {
  const View::Trait* partner = nullptr;
  Find(traits, trait.GetName(), [&](const View::Trait& candidate) {
    if (AreUnitsEqual(trait.GetValue(), candidate.GetValue())) partner = &candidate;
    return partner != nullptr;
  });
  return partner;
}

template <typename Container, typename Item>
void WalkNamedPairs(const Container& left, const Container& right, NamedItemsWalker<Item>& walker) {
  bool stop = false;
  ForEach(left, [&](const Item& item) {
    const Item* partner = FindPartner(right, item);
    return stop = partner != nullptr ? walker.Pair(item, *partner) : walker.LeftOnly(item);
  });
  if (stop) return;
  ForEach(right, [&](const Item& item) {
    return FindPartner(left, item) == nullptr && walker.RightOnly(item);
  });
}

}  // namespace

void WalkArrayPairs(const View::ArrayValue& left, const View::ArrayValue& right,
                    ArrayElementsWalker& walker) {
  const std::uint64_t leftSize = left.GetSize();
  const std::uint64_t rightSize = right.GetSize();
  const auto step = [&](std::uint64_t i) {
    if (i >= rightSize) return walker.LeftOverflow();
    if (i >= leftSize) return walker.RightOverflow();
    return walker.Pair(ElementAt(left, i), ElementAt(right, i));
  };
  for (std::uint64_t i = 0; i < std::max(leftSize, rightSize); ++i) {
    if (step(i)) return;
  }
}

void WalkCompositePairs(const View::CompositeValue& left, const View::CompositeValue& right,
                        CompositePropertyWalker& walker) {
  WalkNamedPairs(left, right, walker);
}

void WalkTraitPairs(const View::Unit& left, const View::Unit& right, UnitTraitsWalker& walker) {
  WalkNamedPairs(left.GetTraits(), right.GetTraits(), walker);
}

bool TraitsIncluded(const View::Unit& source, const View::Unit& target) {
  bool included = true;
  ForEach(source.GetTraits(), [&](const View::Trait& trait) {
    included = FindPartner(target.GetTraits(), trait) != nullptr;
    return !included;
  });
  return included;
}

}  // namespace Por::Util
