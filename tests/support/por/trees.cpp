#include "tests/support/por/trees.h"

#include "por/ops/arrays.h"
#include "por/ops/compare.h"
#include "por/ops/copy.h"
#include "por/ops/print.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"

namespace Testing {

using Por::GetInMemoryUnitFactory;

Tree Tree::With(std::string_view trait, const Tree& value) const {
  Tree copy = *this;
  Por::Util::AddTrait(*copy, trait, value.Copy(), GetInMemoryUnitFactory());
  return copy;
}

Tree Tree::With(std::string_view flag) const { return With(flag, Nil()); }

Por::Construction::UnitPtr Tree::Copy() const {
  return Por::Util::CopyUnit(*unit_, GetInMemoryUnitFactory());
}

Tree Nil() { return GetInMemoryUnitFactory().CreateNil(); }

Tree Array(std::initializer_list<Tree> elements) {
  Tree array = GetInMemoryUnitFactory().CreateArray();
  for (const Tree& element : elements) Por::AddUnitToArray(*array, element.Copy());
  return array;
}

Tree Composite(std::initializer_list<std::pair<std::string_view, Tree>> properties) {
  Tree composite = GetInMemoryUnitFactory().CreateComposite();
  for (const auto& [name, value] : properties) {
    Por::Util::AddPropertyCopy(*composite, name, *value, GetInMemoryUnitFactory());
  }
  return composite;
}

testing::AssertionResult SameUnits(const Por::View::Unit& actual, const Por::View::Unit& expected) {
  if (Por::Util::AreUnitsEqual(actual, expected)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the unit\n"
                                     << Dump(actual) << "differs from\n"
                                     << Dump(expected);
}

std::string Dump(const Por::View::Unit& unit) {
  return Common::ConvertToUtf8(Por::Util::PrintUnit(unit));
}

}  // namespace Testing
