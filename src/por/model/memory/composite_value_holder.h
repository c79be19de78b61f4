#pragma once

#include <vector>

#include "por/model/construction.h"

namespace Por {

// Keeps its properties sorted by name.
// Part of a tree: any number of threads may read it while no thread changes the tree.
class CompositeValueHolder final : public Construction::CompositeValue {
 public:
  void ForEach(ItemProcessor<const View::Property>& processor) const override;
  void ForEach(ItemProcessor<Modification::Property>& processor) override;
  void ForEach(ItemProcessor<Construction::Property>& processor) override;
  bool Find(const Title& name, ItemProcessor<const View::Property>& processor) const override;
  bool Find(const Title& name, ItemProcessor<Modification::Property>& processor) override;
  bool Find(const Title& name, ItemProcessor<Construction::Property>& processor) override;
  PropertyIterator<const View::Property> GetIterator() const override;
  PropertyIterator<Construction::Property> GetIterator() override;

  void Set(Construction::PropertyPtr property) override;
  void Remove(const Title& name) override;

 private:
  std::vector<Construction::PropertyPtr> properties_;
};

}  // namespace Por
