#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/text/string.h"
#include "por/handle/path_utils.h"
#include "por/model/factory.h"

namespace Por {

// The service's unit factory or, when it gives none, the in-memory one. Lives as long as the
// module.
const Construction::UnitFactory& GetFactory();

// A read-only handle that names a unit by a root and a path (see path_utils.h).
//
//   const auto port = Util::GetValue<std::uint32_t>(row.Get("Server").Get("Port"));
//
// The path is resolved at every access, so a handle comes to exist and ceases to as the tree
// changes; stepping to something that is missing is no error. Copies and the handles derived from
// a handle share its root, and all see a new one. Nothing locks: any number of threads may read
// one tree at once, and a change needs the tree to itself.
//
// Whatever resolves the path, Exists and Has included, throws for an index beyond its array and
// for a missing or repeated trait.
class ConstUnit {
 public:
  class ElementProxy;
  class TraitProxy;

  // These two have no root.
  ConstUnit();
  explicit ConstUnit(const Construction::UnitFactory& factory);
  explicit ConstUnit(std::shared_ptr<const View::Unit> root);
  ConstUnit(std::shared_ptr<const View::Unit> root, const Construction::UnitFactory& factory);
  // Owns nothing: the caller keeps the root alive.
  explicit ConstUnit(const View::Unit* root);
  // Shares the other handle's root.
  ConstUnit(const ConstUnit& other, Common::String path, const Construction::UnitFactory& factory);
  // Rooted at a unit that the caller found at `path` below `base` (a PathFinder's find), so that
  // the way there is not looked up again; its failures name the path that base.Get(path.Text())
  // would have. The unit stays where it is while this handle and those made from it are used, and
  // keeps base's tree alive.
  ConstUnit(const ConstUnit& base, const Util::FixedPath& path, const View::Unit& unit);

  // No moves, so that no handle is ever without a slot.
  ConstUnit(const ConstUnit& other);
  ConstUnit& operator=(const ConstUnit& other);
  ~ConstUnit();

  bool Exists() const { return Find() != nullptr; }
  explicit operator bool() const { return Exists(); }
  // False when the handle does not exist.
  bool IsComposite() const;
  bool IsArray() const;

  // These throw kInvalidAccess when the unit is missing or, for the last two, no array.
  const View::Unit& GetUnit() const;
  const View::ArrayValue& GetArray() const;
  std::uint64_t GetArraySize() const;

  // These are null when the handle does not exist. GetUnitPtr keeps the root alive; Copy is deep.
  const View::Unit* Find() const;
  std::shared_ptr<const View::Unit> GetUnitPtr() const;
  Construction::UnitPtr Copy() const { return CopyWith(*factory_); }
  Construction::UnitPtr CopyWith(const Construction::UnitFactory& factory) const;

  // The path that failures name: below the root and, for a handle rooted at a unit found below
  // another, from where that one is.
  Common::String GetPath() const;
  const Construction::UnitFactory& GetFactory() const { return *factory_; }

  // UTF-8 text that begins with "." or "^" is a path; any other is one property name.
  ConstUnit Get(std::string_view nameOrPath) const;
  // What Get(nameOrPath).Find() gives, without making a handle; each plain name (ASCII, shorter
  // than 128 bytes, with no "&", NUL or doubled separator) costs no conversion or allocation.
  const View::Unit* Find(std::string_view nameOrPath) const;
  ConstUnit GetProperty(const Title& name) const;
  // The fragment's first "." may be left out.
  ConstUnit GetByPath(Common::StringView fragment) const;
  ElementProxy GetElement(std::uint64_t index) const;
  TraitProxy GetTrait(const Title& name) const;

  bool Has(std::string_view nameOrPath) const { return Get(nameOrPath).Exists(); }
  bool HasProperty(const Title& name) const { return GetProperty(name).Exists(); }
  // The fragment follows this handle's path directly.
  bool HasPath(Common::StringView fragment) const;

  // Makes this handle share the other's root.
  void Reset(const ConstUnit& other, Common::String path);
  // Replaces the root of every handle that shares it.
  void Reset(std::shared_ptr<const View::Unit> root, Common::String path);

 private:
  friend class Unit;

  // What related handles share. Under a Unit, `writable` is the same object as `root`. A root that
  // was found below another handle's root names that handle's slot, its path and the fixed path
  // from there, for failures.
  struct RootSlot {
    std::shared_ptr<const View::Unit> root;
    std::shared_ptr<Construction::Unit> writable;
    std::shared_ptr<const RootSlot> base;
    Common::String basePath;
    std::string_view below;
  };
  static Common::String PathOfRoot(const RootSlot& slot);

  ConstUnit At(Common::String path) const { return {*this, std::move(path), *factory_}; }

  std::shared_ptr<RootSlot> slot_;
  Common::String path_;
  const Construction::UnitFactory* factory_;
};

// One element of the array that a handle addresses. Every operation throws kInvalidAccess when
// that handle does not exist, and all but GetArrayUnit when its unit is no array.
class ConstUnit::ElementProxy {
 public:
  ElementProxy(const ConstUnit& array, std::uint64_t index) : array_(array), index_(index) {}

  const View::Unit& GetArrayUnit() const;
  const View::ArrayValue& GetArray() const;
  bool Exists() const;
  // Throws kIndexOutOfRange beyond the end, where the next two give nothing.
  const View::Unit& GetUnit() const;
  std::shared_ptr<const View::Unit> GetUnitPtr() const;
  // A handle whose root is the element. It keeps the whole tree alive.
  ConstUnit ToConstUnit() const { return ConstUnit(GetUnitPtr()); }

  const Construction::UnitFactory& GetFactory() const { return array_.GetFactory(); }

 protected:
  ConstUnit array_;
  std::uint64_t index_;
};

// The traits of one name on the unit that a handle addresses.
class ConstUnit::TraitProxy {
 public:
  TraitProxy(const ConstUnit& owner, Title name) : owner_(owner), name_(std::move(name)) {}

  // Throws kInvalidAccess when the handle does not exist.
  const View::Unit& GetOwner() const;
  // False when there is no root; otherwise throws like GetOwner.
  bool Exists() const;

  const Construction::UnitFactory& GetFactory() const { return owner_.GetFactory(); }

 protected:
  ConstUnit owner_;
  Title name_;
};

}  // namespace Por
