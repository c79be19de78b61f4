#pragma once

#include <utility>

#include "por/model/construction.h"
#include "por/model/memory/items.h"

namespace Por {

// Part of a tree: any number of threads may read it while no thread changes the tree.
class TraitHolder final : public View::Trait {
 public:
  TraitHolder(const Title& name, Construction::UnitPtr value)
      : name_(name), value_(std::move(value)) {
    Detail::CheckNotNull(value_);
  }

  const Title& GetName() const override { return name_; }
  const View::Unit& GetValue() const override { return *value_; }

 private:
  Title name_;
  Construction::UnitPtr value_;
};

}  // namespace Por
