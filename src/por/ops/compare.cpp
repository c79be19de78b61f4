#include "por/ops/compare.h"

#include <algorithm>
#include <compare>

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
constexpr auto kByValue = [](const auto* left, const auto* right) {
  return CompareUnits(left->GetValue(), right->GetValue());
};
constexpr auto kByNameAndValue = [](const View::Trait* left, const View::Trait* right) {
  const int order = kByName(left, right);
  return order != 0 ? order : kByValue(left, right);
};

int CompareArrays(const View::ArrayValue& left, const View::ArrayValue& right) {
  const std::uint64_t size = left.GetSize();
  int order = Sign(size <=> right.GetSize());
  for (std::uint64_t i = 0; order == 0 && i < size; ++i) {
    order = CompareUnits(ElementAt(left, i), ElementAt(right, i));
  }
  return order;
}

int CompareComposites(const View::CompositeValue& left, const View::CompositeValue& right) {
  const auto lefts = SortedItems(left, kByName);
  const auto rights = SortedItems(right, kByName);
  const int order = CompareInStep(lefts, rights, kByName);
  return order != 0 ? order : CompareInStep(lefts, rights, kByValue);
}

struct PerformValueCompare {
  template <typename Left, typename Right>
  void Apply(const Left& left, const Right& right) {
    if constexpr (Left::kKind != Right::kKind) {
      result = Left::kKind < Right::kKind ? -1 : 1;
    } else if constexpr (Left::kKind == Kind::Error) {
      result = CompareErrorValues(left, right);
    } else if constexpr (Left::kKind == Kind::Array) {
      result = CompareArrays(left, right);
    } else if constexpr (Left::kKind == Kind::Composite) {
      result = CompareComposites(left, right);
    } else if constexpr (Left::kKind != Kind::Nil) {
      result = Sign(left.Get() <=> right.Get());
    }
  }

  int result = 0;
};

}  // namespace

int CompareUnits(const View::Unit& left, const View::Unit& right) {
  if (&left == &right) return 0;
  const int order = CompareValues(left, right);
  return order != 0 ? order : CompareTraits(left, right);
}

int CompareValues(const View::Unit& left, const View::Unit& right) {
  PerformValueCompare operation;
  BinaryValueOperation::Dispatch(operation, left, right);
  return operation.result;
}

int CompareTraits(const View::Unit& left, const View::Unit& right) {
  return CompareInStep(SortedItems(left.GetTraits(), kByNameAndValue),
                       SortedItems(right.GetTraits(), kByNameAndValue), kByNameAndValue);
}

bool AreUnitsEqual(const View::Unit& a, const View::Unit& b) {
  return &a == &b || (AreTraitsEqual(a, b) && AreValuesEqual(a, b));
}

}  // namespace Por::Util
