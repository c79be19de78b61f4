#pragma once

#include <cstdint>
#include <utility>

#include "common/text/string.h"

namespace Dori::Gxt {

// A candidate text and its priority.
using PrioritizedText = std::pair<Common::String, std::int32_t>;

// An ordering in which the text plays no part.
inline bool ByPriorityDescending(const PrioritizedText& a, const PrioritizedText& b) {
  return a.second > b.second;
}

}  // namespace Dori::Gxt
