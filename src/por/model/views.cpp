#include "por/model/views.h"

#include "por/model/memory/traits_holder.h"
#include "por/model/visit.h"

namespace Por::View {

void SieveTraits::ForEach(ItemProcessor<const Trait>& processor) const {
  Por::ForEach(inner_, [&](const Trait& trait) {
    return Shows(trait.GetName()) && processor.Process(trait);
  });
}

void SieveTraits::Find(const Title& name, ItemProcessor<const Trait>& processor) const {
  if (Shows(name)) inner_.Find(name, processor);
}

const Traits& HideTraitsUnit::GetTraits() const {
  static const TraitsHolder kNoTraits;
  return kNoTraits;
}

}  // namespace Por::View
