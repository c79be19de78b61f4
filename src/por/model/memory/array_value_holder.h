#pragma once

#include <vector>

#include "por/model/construction.h"

namespace Por {

// Part of a tree: any number of threads may read it while no thread changes the tree.
class ArrayValueHolder final : public Construction::ArrayValue {
 public:
  using ViewProcessor = ItemProcessor<const View::Unit>;
  using ModificationProcessor = ItemProcessor<Modification::Unit>;
  using ConstructionProcessor = ItemProcessor<Construction::Unit>;

  bool IsEmpty() const override { return elements_.empty(); }
  std::uint64_t GetSize() const override { return elements_.size(); }

  void GetFirst(ViewProcessor& processor) const override { processor.Process(At(0)); }
  void GetFirst(ModificationProcessor& processor) override { processor.Process(At(0)); }
  void GetFirst(ConstructionProcessor& processor) override { processor.Process(At(0)); }
  void GetLast(ViewProcessor& processor) const override { processor.Process(Last()); }
  void GetLast(ModificationProcessor& processor) override { processor.Process(Last()); }
  void GetLast(ConstructionProcessor& processor) override { processor.Process(Last()); }
  void GetAt(std::uint64_t index, ViewProcessor& processor) const override;
  void GetAt(std::uint64_t index, ModificationProcessor& processor) override;
  void GetAt(std::uint64_t index, ConstructionProcessor& processor) override;
  void ForEach(ViewProcessor& processor) const override;
  void ForEach(ModificationProcessor& processor) override;
  void ForEach(ConstructionProcessor& processor) override;

  void Insert(std::uint64_t index, const View::Unit& unit) override;
  void Insert(std::uint64_t index, Construction::UnitPtr&& unit) override;
  void PushBack(const View::Unit& unit) override { Insert(GetSize(), unit); }
  void PushBack(Construction::UnitPtr unit) override { Insert(GetSize(), std::move(unit)); }
  void PushFront(const View::Unit& unit) override { Insert(0, unit); }
  void PushFront(Construction::UnitPtr unit) override { Insert(0, std::move(unit)); }

  void Clear() override { elements_.clear(); }
  void Erase(std::uint64_t index) override;
  void PopBack() override;
  void PopFront() override;

 private:
  Construction::Unit& At(std::uint64_t index) const;
  // In an empty array the index wraps to one that is out of range.
  Construction::Unit& Last() const { return At(GetSize() - 1); }

  std::vector<Construction::UnitPtr> elements_;
};

}  // namespace Por
