#pragma once

#include <memory>
#include <vector>

#include "por/model/construction.h"

namespace Por {

// Keeps its traits sorted by name and then by value.
// Part of a tree: any number of threads may read it while no thread changes the tree.
class TraitsHolder final : public Construction::Traits {
 public:
  void ForEach(ItemProcessor<const View::Trait>& processor) const override;
  void Find(const Title& name, ItemProcessor<const View::Trait>& processor) const override;
  void Add(Construction::TraitPtr trait) override;
  std::uint32_t Remove(const Title& name) override;

 private:
  // Null until the first Add: most units have no traits.
  std::unique_ptr<std::vector<Construction::TraitPtr>> traits_;
};

}  // namespace Por
