// What the in-memory containers share: each is a vector of owned items.
#pragma once

#include <cstdint>
#include <memory>

#include "por/messages.h"
#include "por/model/callbacks.h"
#include "por/model/module_error.h"
#include "por/model/title.h"

namespace Por::Detail {

template <typename Item>
void CheckNotNull(const std::unique_ptr<Item>& item,
                  Common::LineTag where = Common::LineTag::Here()) {
  if (!item) throw MakeModuleError(kNullItem, NullItemKey, where);
}

inline void CheckOutOfRange(std::uint64_t index, std::uint64_t limit) {
  if (index >= limit) throw MakeModuleError(kIndexOutOfRange, IndexOutOfRangeKey);
}

template <typename Items, typename Item>
void ProcessAll(const Items& items, ItemProcessor<Item>& processor) {
  for (const auto& item : items) {
    if (processor.Process(*item)) return;
  }
}

// The projection by which properties and traits are searched.
inline constexpr auto kNameOf = [](const auto& item) -> const Title& { return item->GetName(); };

}  // namespace Por::Detail
