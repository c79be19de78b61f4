#pragma once

#include <memory>

#include "por/model/view.h"

namespace Por {

// Keeps a private copy of a unit, which never changes. Copies of the holder share it.
// Any thread may read a held unit; Set is not thread-safe: no thread may use the holder meanwhile.
class UnitHolder {
 public:
  void Set(const View::Unit& unit);
  // Null before the first Set, where Validate throws kUnitHolderEmpty.
  const View::Unit* Get() const { return unit_.get(); }
  void Validate() const;

 private:
  std::shared_ptr<const View::Unit> unit_;
};

}  // namespace Por
