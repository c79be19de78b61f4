// Pointers into a tree that step by name through composites and maps (see FindMapElement). Stepping
// to something that is missing is no error until its unit is demanded. Cheaper than the handles,
// but valid only while the tree keeps its shape.
#pragma once

#include <memory>
#include <utility>

#include "por/handle/value_getter.h"

namespace Por {

// Any number of threads may read through accessors while no thread changes the tree; a change
// through a DataAccessor needs the tree to itself.
class ConstDataAccessor {
 public:
  // The unit may be null. The caller keeps it alive.
  explicit ConstDataAccessor(const View::Unit* unit) : unit_(unit) {}
  // Keeps the root alive, and shows it in its errors.
  explicit ConstDataAccessor(std::shared_ptr<const View::Unit> root)
      : root_(std::move(root)), unit_(root_.get()) {}

  ConstDataAccessor operator[](const Title& name) const;

  bool IsValid() const { return unit_ != nullptr; }
  // These throw kConstDataAccessorEmpty, naming the first element that was missing on the way.
  void EnsureUnitIsValid() const;
  const View::Unit& GetUnit() const;
  // Also throws kTypeMismatch.
  template <PlainType T>
  Util::ValueRef<T> Get() const {
    return Util::GetValue<T>(GetUnit());
  }

  // The fail-safe when the unit is missing or of another kind.
  template <PlainType T>
  T GetOr(T failSafe = {}) const {
    return IsValid() ? Util::GetValueOr(*unit_, std::move(failSafe)) : failSafe;
  }

  // By AreUnitsEqual; two missing units are equal.
  bool operator==(const ConstDataAccessor& other) const;

 private:
  std::shared_ptr<const View::Unit> root_;
  const View::Unit* unit_;
  Title name_;  // Of what is missing.
};

class DataAccessor {
 public:
  // The unit may be null. The caller keeps it alive.
  explicit DataAccessor(Construction::Unit* unit) : unit_(unit) {}

  DataAccessor operator[](const Title& name) const;

  bool IsValid() const { return unit_ != nullptr; }
  // These throw kDataAccessorEmpty.
  void EnsureUnitIsValid() const;
  Construction::Unit& GetUnit() const;

 private:
  Construction::Unit* unit_;
};

}  // namespace Por
