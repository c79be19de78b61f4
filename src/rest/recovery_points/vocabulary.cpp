#include "rest/recovery_points/vocabulary.h"

#include <algorithm>

#include "common/text/strings.h"

namespace ZqmRestApi::RecoveryPoints {

std::optional<std::string_view> FindValue(std::string_view key, std::span<const Pair> pairs) {
  const auto found = std::ranges::find(pairs, key, &Pair::first);
  return found != pairs.end() ? std::optional(found->second) : std::nullopt;
}

std::string_view LookupValue(std::string_view key, std::span<const Pair> pairs) {
  return FindValue(key, pairs).value_or("");
}

Names LookupNames(std::string_view key, std::span<const Pair> pairs) {
  Names names;
  for (const std::string_view name : Common::Split(LookupValue(key, pairs), ',')) {
    if (!name.empty()) names.emplace(name);
  }
  return names;
}

}  // namespace ZqmRestApi::RecoveryPoints
