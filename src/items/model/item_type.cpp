#include "items/model/item_type.h"

#include "por/handle/value_getter.h"
#include "por/ops/properties.h"

namespace Dori::Gxt {

bool IsProxiedType(const ItemType& type) {
  if (type.GetExtensions() == nullptr) return false;
  const auto* flag = Por::Util::FindPropertyValue(*type.GetExtensions(), "IsProxied");
  return flag != nullptr && Por::Util::GetValueOr<bool>(flag->GetValue());
}

}  // namespace Dori::Gxt
