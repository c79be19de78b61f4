/*
 * Turns a view into the unit of a delete-by-pattern record. Pattern, options and ID go in through
 * the record's setters; the "Type" traits are then added directly to the record's unit.
 */
#include "dml/operation/operation_factory.h"

#include <set>

#include "dml/operation/records.h"
#include "por/handle/value_getter.h"
#include "por/model/visit.h"
#include "por/ops/traits.h"

namespace Dml::Operation {
namespace {

// Collecting into a set means that a type named by two "Is" traits yields a single "Type" trait.
std::set<Common::String> ExtractIsValues(const Por::View::Unit& pattern) {
  std::set<Common::String> types;
  Por::ForEach(pattern.GetTraits(), [&](const Por::View::Trait& trait) {
    if (trait.GetName() == "Is")
      types.insert(Por::Util::GetValueOr<Common::String>(trait.GetValue()));
  });
  return types;
}

}  // namespace

std::shared_ptr<const Por::View::Unit> OperationFactory::MakeDeleteByPattern(
    const ViewSpec& view) const {
  // Must come before SetPattern, which accepts null and would store a pattern that matches every
  // object.
  if (view.pattern == nullptr) throw MakeViewSpecError(Common::LineTag::Here(), view);

  DeleteByPattern record(*factory_);
  record.SetPattern(view.pattern);
  if (view.options != nullptr) record.SetOptions(view.options);
  record.SetID(Common::GenerateGuid());

  const auto unit = record.GetBranchPtr();
  for (const Common::String& type : ExtractIsValues(*view.pattern)) {
    Por::Util::AddTrait(*unit, "Type", factory_->CreateString(type), *factory_);
  }
  return unit;
}

}  // namespace Dml::Operation
