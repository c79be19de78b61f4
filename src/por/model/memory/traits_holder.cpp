#include "por/model/memory/traits_holder.h"

#include <algorithm>

#include "por/model/memory/items.h"
#include "por/ops/compare.h"

namespace Por {

void TraitsHolder::ForEach(ItemProcessor<const View::Trait>& processor) const {
  if (traits_) Detail::ProcessAll(*traits_, processor);
}

void TraitsHolder::Find(const Title& name, ItemProcessor<const View::Trait>& processor) const {
  if (!traits_) return;
  Detail::ProcessAll(std::ranges::equal_range(*traits_, name, {}, Detail::kNameOf), processor);
}

void TraitsHolder::Add(Construction::TraitPtr trait) {
  Detail::CheckNotNull(trait);
  if (!traits_) traits_ = std::make_unique<std::vector<Construction::TraitPtr>>();

  const View::Unit& value = trait->GetValue();
  const auto named = std::ranges::equal_range(*traits_, trait->GetName(), {}, Detail::kNameOf);
  const auto position = std::ranges::partition_point(
      named, [&value](const auto& other) { return Util::IsLess(other->GetValue(), value); });
  if (position != named.end() && Util::AreUnitsEqual((*position)->GetValue(), value)) return;
  traits_->insert(position, std::move(trait));
}

std::uint32_t TraitsHolder::Remove(const Title& name) {
  if (!traits_) return 0;
  const auto named = std::ranges::equal_range(*traits_, name, {}, Detail::kNameOf);
  const auto count = static_cast<std::uint32_t>(named.size());
  traits_->erase(named.begin(), named.end());
  return count;
}

}  // namespace Por
