#include "por/ops/compare.h"

#include <algorithm>
#include <compare>
#include <map>
#include <utility>

#include <boost/container/small_vector.hpp>

#include "por/ops/binary_value_operation.h"

namespace Por::Util {
namespace {

// What is unordered, a NaN, gives 1.
int Sign(std::partial_ordering order) {
  if (std::is_lt(order)) return -1;
  return std::is_eq(order) ? 0 : 1;
}

// Only an unusually large container makes a comparison allocate.
template <typename Item>
using ItemList = boost::container::small_vector<const Item*, 16>;

// The items in ascending order and without equal ones, whatever order the container has.
template <typename Container, typename Compare>
auto SortedItems(const Container& container, Compare compare) {
  using Item = typename Container::ConstItem;
  ItemList<Item> items;
  bool ascending = true;
  ForEach(container, [&](Item& item) {
    ascending = ascending && (items.empty() || compare(items.back(), &item) < 0);
    items.push_back(&item);
  });
  if (!ascending) {
    // Unlike std::sort, this stays in bounds when a NaN breaks the order.
    std::stable_sort(items.begin(), items.end(),
                     [&](Item* a, Item* b) { return compare(a, b) < 0; });
    const auto areEqual = [&](Item* a, Item* b) { return compare(a, b) == 0; };
    items.erase(std::unique(items.begin(), items.end(), areEqual), items.end());
  }
  return items;
}

// The first difference decides; a proper prefix orders first.
template <typename List, typename Compare>
int CompareInStep(const List& left, const List& right, Compare compare) {
  for (std::size_t i = 0; i < std::min(left.size(), right.size()); ++i) {
    if (const int order = compare(left[i], right[i])) return order;
  }
  return Sign(left.size() <=> right.size());
}

constexpr auto kByName = [](const auto* left, const auto* right) {
  return Sign(left->GetName() <=> right->GetName());
};

// One comparison of two trees.
class Comparison {
 public:
  int Units(const View::Unit& left, const View::Unit& right) {
    if (&left == &right) return 0;
    const int order = Values(left, right);
    return order != 0 ? order : Traits(left, right);
  }

  int Values(const View::Unit& left, const View::Unit& right) {
    PerformValueCompare operation{*this};
    BinaryValueOperation::Dispatch(operation, left, right);
    return operation.result;
  }

  int Traits(const View::Unit& left, const View::Unit& right) {
    return CompareInStep(SortedTraits(left), SortedTraits(right), ByNameAndValue{*this});
  }

 private:
  using TraitList = ItemList<const View::Trait>;

  struct ByNameAndValue {
    int operator()(const auto* left, const auto* right) const {
      const int order = kByName(left, right);
      return order != 0 ? order : comparison.Units(left->GetValue(), right->GetValue());
    }

    Comparison& comparison;
  };

  struct PerformValueCompare {
    template <typename Left, typename Right>
    void Apply(const Left& left, const Right& right) {
      if constexpr (Left::kKind != Right::kKind) {
        result = Left::kKind < Right::kKind ? -1 : 1;
      } else if constexpr (Left::kKind == Kind::Error) {
        result = CompareErrorValues(left, right);
      } else if constexpr (Left::kKind == Kind::Array) {
        result = comparison.CompareArrays(left, right);
      } else if constexpr (Left::kKind == Kind::Composite) {
        result = comparison.CompareComposites(left, right);
      } else if constexpr (Left::kKind != Kind::Nil) {
        result = Sign(left.Get() <=> right.Get());
      }
    }

    Comparison& comparison;
    int result = 0;
  };

  int CompareArrays(const View::ArrayValue& left, const View::ArrayValue& right) {
    const std::uint64_t size = left.GetSize();
    int order = Sign(size <=> right.GetSize());
    for (std::uint64_t i = 0; order == 0 && i < size; ++i) {
      order = Units(ElementAt(left, i), ElementAt(right, i));
    }
    return order;
  }

  int CompareComposites(const View::CompositeValue& left, const View::CompositeValue& right) {
    const auto lefts = SortedItems(left, kByName);
    const auto rights = SortedItems(right, kByName);
    const int order = CompareInStep(lefts, rights, kByName);
    const auto byValue = [this](auto* a, auto* b) { return Units(a->GetValue(), b->GetValue()); };
    return order != 0 ? order : CompareInStep(lefts, rights, byValue);
  }

  // Sorting compares a trait with both of its neighbours, and so meets the traits of its value
  // twice. Unless their order is remembered, the work doubles with each level of traits on traits.
  TraitList SortedTraits(const View::Unit& unit) {
    const View::Traits& traits = unit.GetTraits();
    if (const auto known = sorted_.find(&traits); known != sorted_.end()) return known->second;
    return SortTraits(traits);
  }

  TraitList SortTraits(const View::Traits& traits) {
    const bool nested = std::exchange(sorting_, true);
    TraitList list = SortedItems(traits, ByNameAndValue{*this});
    sorting_ = nested;
    if (nested && !list.empty()) sorted_.emplace(&traits, list);
    return list;
  }

  bool sorting_ = false;
  std::map<const View::Traits*, TraitList> sorted_;
};

}  // namespace

int CompareUnits(const View::Unit& left, const View::Unit& right) {
  return Comparison().Units(left, right);
}

int CompareValues(const View::Unit& left, const View::Unit& right) {
  return Comparison().Values(left, right);
}

int CompareTraits(const View::Unit& left, const View::Unit& right) {
  return Comparison().Traits(left, right);
}

bool AreUnitsEqual(const View::Unit& a, const View::Unit& b) {
  return &a == &b || (AreTraitsEqual(a, b) && AreValuesEqual(a, b));
}

}  // namespace Por::Util
