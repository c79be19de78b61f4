#include "items/model/error_item.h"

#include "items/errors.h"
#include "items/messages.h"
#include "por/model/cast.h"
#include "por/ops/properties.h"

namespace Dori::Gxt {

std::optional<Common::Error> GetErrorItemInfo(const Item& item) {
  const auto attributes = item.GetAttributes();
  if (attributes == nullptr) return std::nullopt;
  const auto* property = Por::Util::FindPropertyValue(*attributes, "ErrorItemInfo");
  if (property == nullptr) return std::nullopt;
  const auto* value = Por::AsValue<Common::Error>(property->GetValue());
  if (value == nullptr) return std::nullopt;
  return value->Get();
}

void ThrowIfErrorItem(const Common::LineTag& site, const Item& item) {
  if (const auto info = GetErrorItemInfo(item)) {
    throw Common::Error(kErrorItem, ErrorItemKey, site).WithReason(*info);
  }
}

Common::Error FindErrorItemInfo(const std::vector<std::shared_ptr<Item>>& items) {
  for (const auto& item : items) {
    if (const auto info = GetErrorItemInfo(*item); info && info->IsFailure()) return *info;
  }
  return Common::SuccessError;
}

}  // namespace Dori::Gxt
