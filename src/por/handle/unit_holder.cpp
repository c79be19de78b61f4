#include "por/handle/unit_holder.h"

#include "por/errors.h"
#include "por/handle/const_unit.h"
#include "por/ops/copy.h"

namespace Por {

void UnitHolder::Set(const View::Unit& unit) {
  unit_ = Util::CopyUnit(unit, GetFactory());
  Validate();
}

void UnitHolder::Validate() const {
  if (unit_ == nullptr) throw Common::Error(kUnitHolderEmpty);
}

}  // namespace Por
