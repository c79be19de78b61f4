#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/guid.h"
#include "common/non_copyable.h"
#include "por/handle/const_unit.h"

namespace Por {

class Unit;

namespace Detail {

// A condition that can be written into a query; see query/constraints.h.
class ValueConstraint : Common::NonCopyable {
 public:
  virtual ~ValueConstraint() = default;
  virtual void Apply(Unit& target) const = 0;
};

}  // namespace Detail

using Constraint = std::unique_ptr<const Detail::ValueConstraint>;

inline constexpr struct ArrayTag {
} kArrayTag;
inline constexpr struct NilTag {
} kNilTag;
inline constexpr struct CompositeTag {
} kCompositeTag;

// A handle through which a tree is built and changed. Storing through a handle that does not exist
// yet makes the composites on the way, and the root if need be:
//
//   Unit argument;
//   argument.Get("Server").Get("Port").SetDWord(443);
//
// Copy construction shares the tree, but assignment is NOT a copy (see below): keep these handles
// out of containers that assign their elements. Nothing can be changed through a trait. While one
// thread changes a tree, no other may read or change it.
class Unit : public ConstUnit {
 public:
  class ElementProxy;
  class TraitProxy;

  // No root.
  Unit() = default;
  // The unit, which may be null, becomes the root.
  explicit Unit(std::shared_ptr<Construction::Unit> root);
  explicit Unit(Construction::UnitPtr root);
  // The root is a new empty unit of that kind.
  explicit Unit(ArrayTag);
  explicit Unit(NilTag);
  explicit Unit(CompositeTag);
  // The root is a deep copy; there is none when the handle does not exist.
  explicit Unit(const View::Unit& unit);
  explicit Unit(const ConstUnit& handle);
  Unit(const Unit& other) = default;

  // When the source does not exist, erases this handle's unit. Otherwise a handle with a path
  // stores a deep copy there, and a root handle comes to share the source's root and path.
  Unit& operator=(const Unit& source);
  // These leave the former tree alone: the handle gets a root of its own, a deep copy or none.
  Unit& operator=(const View::Unit& unit);
  Unit& operator=(const std::shared_ptr<const View::Unit>& unit);

  // As in ConstUnit.
  Unit Get(std::string_view nameOrPath) const { return Share(ConstUnit::Get(nameOrPath)); }
  Unit Get(Common::StringView fragment) const { return GetByPath(fragment); }
  Unit GetProperty(const Title& name) const { return Share(ConstUnit::GetProperty(name)); }
  Unit GetByPath(Common::StringView path) const { return Share(ConstUnit::GetByPath(path)); }
  ElementProxy GetElement(std::uint64_t index) const;
  TraitProxy GetTrait(const Title& name) const;
  Construction::Unit& GetUnit() const;
  std::shared_ptr<Construction::Unit> GetUnitPtr() const;
  Construction::ArrayValue& GetArray() const;

  // Replace the whole unit, traits included; on a root handle, the root of all that share it.
  // They fail as Util::PutUnitInLocation does, and then change nothing.
  void Set(Construction::UnitPtr unit);
  void Set(const View::Unit& unit);
  void SetNil();
  void SetDWord(std::uint32_t value);
  void SetSQWord(std::int64_t value);
  void SetGuid(const Common::Guid& value);
  void SetString(const Common::String& value);
  void SetString(std::string_view utf8);

  // Removes the property, if it exists; a root handle drops the root of all that share it.
  void Erase();

  // Throws kInvalidAccess for null.
  void Apply(const Constraint& constraint);

  // Replaces the root of every handle that shares it.
  void Rebind(std::shared_ptr<Construction::Unit> root, Common::String path);

 private:
  // The handle must stem from a Unit.
  static Unit Share(const ConstUnit& handle) { return {handle, handle.path_}; }
  Unit(const ConstUnit& handle, const Common::String& path)
      : ConstUnit(handle, path, handle.GetFactory()) {}

  Construction::Unit* FindWritable() const;
  void SetRoot(std::shared_ptr<Construction::Unit> root);
  void Detach(Construction::UnitPtr root);
};

class Unit::ElementProxy : public ConstUnit::ElementProxy {
 public:
  ElementProxy(const Unit& array, std::uint64_t index) : ConstUnit::ElementProxy(array, index) {}

  Construction::Unit& GetArrayUnit() const;
  Construction::Unit& GetUnit() const;
  std::shared_ptr<Construction::Unit> GetUnitPtr() const;
  // A handle whose root is the element: its children can be changed, but Set on the handle itself
  // does not reach the array.
  Unit ToUnit() const { return Unit(GetUnitPtr()); }
};

class Unit::TraitProxy : public ConstUnit::TraitProxy {
 public:
  TraitProxy(const Unit& owner, Title name) : ConstUnit::TraitProxy(owner, std::move(name)) {}

  Construction::Unit& GetOwner() const;

  // Each adds a trait beside those of the same name, unless an equal one is there.
  void Set(Construction::UnitPtr value);
  void Set(const View::Unit& value);
  void Set(const char* utf8);
  // Adds nothing when the handle does not exist.
  void Set(const ConstUnit& value);
  void SetNil();
};

// Adds the trait "PrimaryKey" unless it is there. The unit must exist.
Unit MarkAsPrimaryKey(const Unit& unit);

Construction::UnitPtr MakeNilUnit(const Construction::UnitFactory& factory);
Construction::UnitPtr MakeStringUnit(std::string_view utf8,
                                     const Construction::UnitFactory& factory);

}  // namespace Por
