/*
 * Cuts a table's comma-separated value into a sorted set without empty pieces, so a row with an
 * empty value and an unknown key give the same result.
 */
#include "rest/recovery_points/vocabulary.h"

#include <algorithm>

#include "common/text/strings.h"

namespace ZqmRestApi::RecoveryPoints {

Names LookupNames(std::string_view key, std::span<const Pair> pairs) {
  Names names;
  for (const std::string_view name : Common::Split(LookupValue(key, pairs), ',')) {
    if (!name.empty()) names.emplace(name);
  }
  return names;
}

}  // namespace ZqmRestApi::RecoveryPoints
