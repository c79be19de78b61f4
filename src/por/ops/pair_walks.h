// Walks over two containers side by side. A walker's operation returns true to end the walk.
//
// A walker serves one walk at a time, on the thread that walks.
#pragma once

#include "por/model/view.h"

namespace Por::Util {

class ArrayElementsWalker : Common::NonCopyable {
 public:
  virtual ~ArrayElementsWalker() = default;
  virtual bool Pair(const View::Unit& left, const View::Unit& right) = 0;
  // Once for each element beyond the end of the other array.
  virtual bool LeftOverflow() = 0;
  virtual bool RightOverflow() = 0;
};

// Is told the left items in their order, paired or alone, and then the right ones that are alone.
template <typename Item>
class NamedItemsWalker : Common::NonCopyable {
 public:
  virtual ~NamedItemsWalker() = default;
  virtual bool Pair(const Item& left, const Item& right) = 0;
  virtual bool LeftOnly(const Item& left) = 0;
  virtual bool RightOnly(const Item& right) = 0;
};

using CompositePropertyWalker = NamedItemsWalker<View::Property>;
using UnitTraitsWalker = NamedItemsWalker<View::Trait>;

// Pairs by index.
void WalkArrayPairs(const View::ArrayValue& left, const View::ArrayValue& right,
                    ArrayElementsWalker& walker);

// Pairs by name.
void WalkCompositePairs(const View::CompositeValue& left, const View::CompositeValue& right,
                        CompositePropertyWalker& walker);

// Pairs by name and equal value (AreUnitsEqual).
void WalkTraitPairs(const View::Unit& left, const View::Unit& right, UnitTraitsWalker& walker);

}  // namespace Por::Util
