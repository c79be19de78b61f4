/*
 * Applies a view's options to the rows that its pattern selected. MakeReport leads: a counter
 * replaces the whole answer by one row; otherwise the rows are sorted, cut to the limit and
 * masked, in that order. The mask comes last because the sort reads its keys from the full
 * objects, so a view may sort by a property that its mask leaves out.
 */
#include "host/store/view_options.h"

#include <algorithm>

#include "dml/view/options.h"
#include "por/model/cast.h"
#include "por/ops/compare.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"

namespace Host {
namespace {

using namespace Por::Util;
using Por::GetInMemoryUnitFactory;
using Por::Construction::UnitPtr;
using Por::View::Property;
using Por::View::Unit;
namespace Option = Dml::Option;

// Null when the unit is null, is no composite or has no such property.
const Unit* Child(const Unit* unit, const Por::Title& name) {
  const auto* composite = unit != nullptr ? Por::AsComposite(*unit) : nullptr;
  const Property* property = composite != nullptr ? FindProperty(*composite, name) : nullptr;
  return property != nullptr ? &property->GetValue() : nullptr;
}

class SortKey {
 public:
  // The key leads through first properties to a leaf that carries the direction.
  explicit SortKey(const Unit& key) {
    const Unit* leaf = &key;
    // The key {"A": {"B": leaf}} gives the path A, B. Further properties of a composite are
    // ignored, and an empty composite is itself the leaf.
    while (const auto* composite = Por::AsComposite(*leaf)) {
      const auto first = composite->GetIterator();
      if (!first.IsValid()) break;
      path_.push_back(first.GetCurrent().GetName());
      leaf = &first.GetCurrent().GetValue();
    }
    descending_ = HasTrait(*leaf, Option::kDescending);
  }

  bool IsDescending() const { return descending_; }

  // Negative when `a` comes first.
  int Compare(const Row& a, const Row& b) const {
    const int direction = descending_ ? -1 : 1;
    if (path_.size() == 1 && path_.front() == Option::kTimeStamp) {
      // Comparing cannot overflow as a difference could: 5 against 9 gives 0 - 1 = -1, and 1 when
      // descending.
      return direction * (int{TimeOf(a) > TimeOf(b)} - int{TimeOf(a) < TimeOf(b)});
    }
    const Unit* left = ValueIn(a);
    const Unit* right = ValueIn(b);
    // The direction is left out, so that a missing value comes last either way: with only `left`
    // missing this is 1 - 0 = 1.
    if (left == nullptr || right == nullptr) return int{left == nullptr} - int{right == nullptr};
    return direction * CompareValues(*left, *right);
  }

 private:
  const Unit* ValueIn(const Row& row) const {
    const Unit* unit = row.object.get();
    for (const Por::Title& name : path_) unit = Child(unit, name);
    return unit;
  }

  // The object's own time stamp, or else that of its last write.
  std::int64_t TimeOf(const Row& row) const {
    const Unit* own = ValueIn(row);
    const auto* time = own != nullptr ? Por::AsValue<Por::SQWord>(*own) : nullptr;
    return time != nullptr ? time->Get() : row.stamp;
  }

  std::vector<Por::Title> path_;
  bool descending_;
};

// `sorting` is an array of keys, or one key.
void Sort(std::vector<Row>& rows, const Unit& sorting) {
  std::vector<SortKey> keys;
  if (const auto* array = Por::AsArray(sorting)) {
    Por::ForEach(*array, [&keys](const Unit& key) { keys.emplace_back(key); });
  } else {
    keys.emplace_back(sorting);
  }
  // The comparison below calls `keys.front()`, so an empty array must stop here.
  if (keys.empty()) return;

  std::ranges::stable_sort(rows, [&keys](const Row& a, const Row& b) {
    for (const SortKey& key : keys) {
      if (const int order = key.Compare(a, b); order != 0) return order < 0;
    }
    // A full tie. Stamps 7 and 4 put 7 first when the first key descends; otherwise neither row
    // precedes the other, and the stable sort keeps their order.
    return keys.front().IsDescending() && a.stamp > b.stamp;
  });
}

// The mask is followed in step with the unit, and where either is no composite the value is copied
// whole. The mask {"A": leaf} makes {"A": {"X": 1}} of {"A": {"X": 1}, "B": 2}; an empty composite
// as mask keeps no properties.
UnitPtr Masked(const Unit& unit, const Unit& mask) {
  const auto& factory = GetInMemoryUnitFactory();
  if (!IsComposite(unit) || !IsComposite(mask)) return CopyUnit(unit, factory);
  UnitPtr result = factory.CreateComposite();
  ApplyTraits(unit, *result, factory);
  Por::ForEach(Por::AccessComposite(mask), [&](const Property& wanted) {
    if (const Unit* value = Child(&unit, wanted.GetName())) {
      AddProperty(*result, wanted.GetName(), Masked(*value, wanted.GetValue()), factory);
    }
  });
  return result;
}

Object CounterRow(const Unit& counter, std::size_t count) {
  const auto& factory = GetInMemoryUnitFactory();
  UnitPtr row = CopyCompositeOrCreateEmpty(Child(&counter, Option::kCounterTemplate), factory);
  AddProperty(*row, Option::kCounterValue, factory.CreateDWord(count), factory);
  return row;
}

}  // namespace

const Unit* FindOption(const Dml::ViewSpec& view, const Por::Title& name) {
  return Child(view.options.get(), name);
}

void SortAndLimit(std::vector<Row>& rows, const Dml::ViewSpec& view) {
  if (const Unit* sorting = FindOption(view, Option::kSorting)) Sort(rows, *sorting);
  const Unit* option = FindOption(view, Option::kLimit);
  const auto* limit = option != nullptr ? Por::AsValue<Por::DWord>(*option) : nullptr;
  // The check keeps resize from adding empty rows: a limit of 10 leaves 3 rows as they are, and a
  // limit of 0 removes them.
  if (limit != nullptr && limit->Get() < rows.size()) rows.resize(limit->Get());
}

Object ApplyMask(const Object& object, const Dml::ViewSpec& view) {
  const Unit* mask = FindOption(view, Option::kMask);
  if (mask == nullptr) return object;
  UnitPtr masked = Masked(*object, *mask);
  if (const Unit* id = Child(object.get(), kIdProperty)) {
    AddPropertyCopy(*masked, kIdProperty, *id, GetInMemoryUnitFactory());
  }
  return masked;
}

std::vector<Object> MakeReport(std::vector<Row> rows, const Dml::ViewSpec& view) {
  // Counted before the limit: 25 matching rows give 25 even when the view's limit is 10.
  if (const Unit* counter = FindOption(view, Option::kCounter))
    return {CounterRow(*counter, rows.size())};
  SortAndLimit(rows, view);
  std::vector<Object> objects;
  objects.reserve(rows.size());
  for (const Row& row : rows) objects.push_back(ApplyMask(row.object, view));
  return objects;
}

}  // namespace Host
