#include "por/model/memory/array_value_holder.h"

#include "por/model/memory/items.h"
#include "por/ops/copy.h"

namespace Por {

using Detail::CheckOutOfRange;
using Detail::ProcessAll;

Construction::Unit& ArrayValueHolder::At(std::uint64_t index) const {
  CheckOutOfRange(index, GetSize());
  return *elements_[index];
}

void ArrayValueHolder::GetAt(std::uint64_t index, ViewProcessor& processor) const {
  processor.Process(At(index));
}

void ArrayValueHolder::GetAt(std::uint64_t index, ModificationProcessor& processor) {
  processor.Process(At(index));
}

void ArrayValueHolder::GetAt(std::uint64_t index, ConstructionProcessor& processor) {
  processor.Process(At(index));
}

void ArrayValueHolder::ForEach(ViewProcessor& processor) const { ProcessAll(elements_, processor); }

void ArrayValueHolder::ForEach(ModificationProcessor& processor) {
  ProcessAll(elements_, processor);
}

void ArrayValueHolder::ForEach(ConstructionProcessor& processor) {
  ProcessAll(elements_, processor);
}

void ArrayValueHolder::Insert(std::uint64_t index, const View::Unit& unit) {
  Insert(index, Util::CopyUnit(unit, GetInMemoryUnitFactory()));
}

void ArrayValueHolder::Insert(std::uint64_t index, Construction::UnitPtr&& unit) {
  CheckOutOfRange(index, GetSize() + 1);
  Detail::CheckNotNull(unit);
  elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(index), std::move(unit));
}

void ArrayValueHolder::Erase(std::uint64_t index) {
  CheckOutOfRange(index, GetSize());
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ArrayValueHolder::PopBack() {
  if (!IsEmpty()) elements_.pop_back();
}

void ArrayValueHolder::PopFront() {
  if (!IsEmpty()) Erase(0);
}

}  // namespace Por
