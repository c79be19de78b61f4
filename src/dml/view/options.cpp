#include "dml/view/options.h"

#include "dml/store/object_key.h"
#include "por/handle/data_accessor.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"
#include "por/ops/walk.h"

namespace Dml {
namespace {

using Por::Construction::Unit;
using Por::Construction::UnitFactory;
using Por::Construction::UnitPtr;

template <typename Change>
ViewSpec WithOptions(const ViewSpec& view, const UnitFactory& factory, Change change) {
  UnitPtr options = Por::Util::CopyCompositeOrCreateEmpty(view.options.get(), factory);
  change(*options);
  return {view, std::move(options)};
}

// An option that is there stays as it is, whatever its kind.
Unit& EnsureOption(Unit& options, const Por::Title& name, UnitPtr initial,
                   const UnitFactory& factory) {
  const Por::DataAccessor accessor(&options);
  if (!accessor[name].IsValid()) Por::Util::AddProperty(options, name, std::move(initial), factory);
  return accessor[name].GetUnit();
}

template <typename T>
ViewSpec WithValue(const ViewSpec& view, const Por::Title& name, T value,
                   const UnitFactory& factory) {
  return WithOptions(view, factory, [&](Unit& options) {
    Por::Util::SetValue(EnsureOption(options, name, factory.Create(T()), factory), value);
  });
}

ViewSpec WithSortKey(const ViewSpec& view, UnitPtr key, const Por::Title& direction,
                     const UnitFactory& factory) {
  return WithOptions(view, factory, [&](Unit& options) {
    Unit& leaf = *Por::FindFirstLeaf(key.get());
    if (Por::Util::IsArray(leaf) || Por::Util::IsComposite(leaf)) return;
    Por::Util::AddTrait(leaf, direction, factory);
    Por::AccessArray(EnsureOption(options, Option::kSorting, factory.CreateArray(), factory))
        .PushBack(std::move(key));
  });
}

}  // namespace

ViewSpec WithMask(const ViewSpec& view, UnitPtr mask, const UnitFactory& factory) {
  return WithOptions(view, factory, [&](Unit& options) {
    Por::Util::AddProperty(options, Option::kMask, std::move(mask), factory);
  });
}

ViewSpec WithLimit(const ViewSpec& view, unsigned int limit, const UnitFactory& factory) {
  return WithValue<Por::DWord>(view, Option::kLimit, limit, factory);
}

ViewSpec WithDescendingSort(const ViewSpec& view, const Por::View::Unit& path,
                            const UnitFactory& factory) {
  return WithSortKey(view, Por::Util::CopyUnit(path, factory), Option::kDescending, factory);
}

ViewSpec WithTimeStampSort(const ViewSpec& view, const UnitFactory& factory) {
  UnitPtr key = factory.CreateComposite();
  Por::Util::AddProperty(*key, Option::kTimeStamp, factory.CreateSQWord(0), factory);
  return WithSortKey(view, std::move(key), Option::kAscending, factory);
}

ViewSpec WithFullObjectNotifications(const ViewSpec& view, const UnitFactory& factory) {
  return WithValue(view, Option::kFullObjectNotifications, true, factory);
}

ViewSpec WithCounter(const ViewSpec& view, const UnitFactory& factory) {
  return WithOptions(view, factory, [&](Unit& options) { AddCounter(options, factory); });
}

void AddCounter(Unit& options, const UnitFactory& factory) {
  UnitPtr id = factory.CreateGuid(Common::GenerateGuid());
  Por::Util::AddTrait(*id, kPrimaryKeyTrait, factory);
  const UnitPtr counterTemplate = factory.CreateComposite();
  Por::Util::AddProperty(*counterTemplate, "ID", std::move(id), factory);
  SetCounter(options, *counterTemplate, factory);
}

void SetCounter(Unit& options, const Por::View::Unit& counterTemplate, const UnitFactory& factory) {
  GetObjectKey(counterTemplate);  // Throws when there is none.
  Unit& counter = EnsureOption(options, Option::kCounter, factory.CreateComposite(), factory);
  Por::Util::AddPropertyCopy(counter, Option::kCounterTemplate, counterTemplate, factory);
}

bool HasCounter(const Por::View::Unit& options) {
  return Por::ConstDataAccessor(&options)[Option::kCounter].IsValid();
}

unsigned int GetCounterValue(const Por::View::Unit& row) {
  return Por::ConstDataAccessor(&row)[Option::kCounterValue].GetOr<Por::DWord>();
}

}  // namespace Dml
