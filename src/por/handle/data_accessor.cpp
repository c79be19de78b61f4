#include "por/handle/data_accessor.h"

#include <sstream>

#include "por/handle/messages.h"
#include "por/model/module_error.h"
#include "por/ops/compare.h"
#include "por/ops/map_element.h"
#include "por/ops/print.h"

namespace Por {

ConstDataAccessor ConstDataAccessor::operator[](const Title& name) const {
  ConstDataAccessor element = *this;
  if (IsValid()) {
    element.unit_ = Util::FindMapElement(unit_, name);
    if (!element.IsValid()) element.name_ = name;
  }
  return element;
}

void ConstDataAccessor::EnsureUnitIsValid() const {
  if (IsValid()) return;
  std::ostringstream dump;
  if (root_ != nullptr) {
    dump << "Unit: ";
    Util::PrintUnit(*root_, "", dump, true);
  }
  throw ModuleError(Common::Error(kConstDataAccessorEmpty,
                                  FormatMessage(MissingElementKey, name_.GetText(), dump.str())));
}

const View::Unit& ConstDataAccessor::GetUnit() const {
  EnsureUnitIsValid();
  return *unit_;
}

bool ConstDataAccessor::operator==(const ConstDataAccessor& other) const {
  if (!IsValid() || !other.IsValid()) return IsValid() == other.IsValid();
  return Util::AreUnitsEqual(*unit_, *other.unit_);
}

DataAccessor DataAccessor::operator[](const Title& name) const {
  return DataAccessor(Util::FindMapElement(unit_, name));
}

void DataAccessor::EnsureUnitIsValid() const {
  if (!IsValid()) throw MakeModuleError(kDataAccessorEmpty, MissingMutableElementKey);
}

Construction::Unit& DataAccessor::GetUnit() const {
  EnsureUnitIsValid();
  return *unit_;
}

}  // namespace Por
