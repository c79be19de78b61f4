#include "por/handle/const_unit.h"

#include <algorithm>
#include <utility>

#include "common/text/utf8.h"
#include "platform/unit_factory.h"
#include "por/handle/path_utils.h"
#include "por/handle/unit_errors.h"
#include "por/ops/arrays.h"
#include "por/ops/copy.h"
#include "por/ops/traits.h"

namespace Por {
namespace {

const View::ArrayValue& ExpectArray(const View::Unit& unit, const ConstUnit& handle) {
  if (!Util::IsArray(unit)) throw UnitArrayExpected(handle.GetPath());
  return AccessArray(unit);
}

// The path of a name or path below another, as Get joins them.
Common::String JoinPaths(const Common::String& path, std::string_view nameOrPath) {
  // A name or path of ASCII that needs no escaping is widened as it stands, in one allocation.
  const bool named = nameOrPath.empty() || !Util::IsPathSeparator(nameOrPath.front());
  if (std::ranges::all_of(nameOrPath,
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
      (!named || nameOrPath.find_first_of(".^") == std::string_view::npos)) {
    Common::String joined;
    joined.reserve(path.size() + 1 + nameOrPath.size());
    joined.append(path);
    if (named) joined += u'.';
    joined.append(nameOrPath.begin(), nameOrPath.end());
    return joined;
  }
  Common::String text = Common::ToUtf16String(nameOrPath);
  if (text.empty() || !Util::IsPathSeparator(text.front())) {
    text = u'.' + Util::EscapePathComponent(std::move(text));
  }
  return path.empty() ? text : path + text;
}

}  // namespace

const Construction::UnitFactory& GetFactory() {
  const Construction::UnitFactory* factory = nullptr;
  GetPorViewUnitFactory(&factory);
  return factory != nullptr ? *factory : GetInMemoryUnitFactory();
}

ConstUnit::ConstUnit() : ConstUnit(Por::GetFactory()) {}

ConstUnit::ConstUnit(const Construction::UnitFactory& factory)
    : slot_(std::make_shared<RootSlot>()), factory_(&factory) {}

ConstUnit::ConstUnit(std::shared_ptr<const View::Unit> root) : ConstUnit() {
  slot_->root = std::move(root);
}

ConstUnit::ConstUnit(std::shared_ptr<const View::Unit> root,
                     const Construction::UnitFactory& factory)
    : ConstUnit(factory) {
  slot_->root = std::move(root);
}

ConstUnit::ConstUnit(const View::Unit* root)
    : ConstUnit(std::shared_ptr<const View::Unit>(std::shared_ptr<void>(), root)) {}

ConstUnit::ConstUnit(const ConstUnit& other, Common::String path,
                     const Construction::UnitFactory& factory)
    : slot_(other.slot_), path_(std::move(path)), factory_(&factory) {}

ConstUnit::ConstUnit(const ConstUnit& base, const Util::FixedPath& path, const View::Unit& unit)
    : ConstUnit(*base.factory_) {
  slot_->root = std::shared_ptr<const View::Unit>(base.slot_->root, &unit);
  slot_->base = base.slot_;
  slot_->basePath = base.path_;
  slot_->below = path.Text();
}

ConstUnit::ConstUnit(const ConstUnit& other) = default;
ConstUnit& ConstUnit::operator=(const ConstUnit& other) = default;
ConstUnit::~ConstUnit() = default;

const View::Unit* ConstUnit::Find() const { return Util::FindUnit(path_, slot_->root.get()); }

bool ConstUnit::IsComposite() const {
  const View::Unit* unit = Find();
  return unit != nullptr && Util::IsComposite(*unit);
}

bool ConstUnit::IsArray() const {
  const View::Unit* unit = Find();
  return unit != nullptr && Util::IsArray(*unit);
}

const View::Unit& ConstUnit::GetUnit() const {
  const View::Unit* unit = Find();
  if (unit == nullptr) throw UnitMissingPropertyAccess(GetPath());
  return *unit;
}

const View::ArrayValue& ConstUnit::GetArray() const { return ExpectArray(GetUnit(), *this); }

std::uint64_t ConstUnit::GetArraySize() const { return GetArray().GetSize(); }

std::shared_ptr<const View::Unit> ConstUnit::GetUnitPtr() const {
  const View::Unit* unit = Find();
  if (unit == nullptr) return nullptr;
  return {slot_->root, unit};
}

Construction::UnitPtr ConstUnit::CopyWith(const Construction::UnitFactory& factory) const {
  const View::Unit* unit = Find();
  return unit != nullptr ? Util::CopyUnit(*unit, factory) : nullptr;
}

ConstUnit ConstUnit::Get(std::string_view nameOrPath) const {
  return At(JoinPaths(path_, nameOrPath));
}

Common::String ConstUnit::GetPath() const {
  return slot_->base == nullptr ? path_ : PathOfRoot(*slot_) + path_;
}

Common::String ConstUnit::PathOfRoot(const RootSlot& slot) {
  if (slot.base == nullptr) return {};
  return JoinPaths(PathOfRoot(*slot.base) + slot.basePath, slot.below);
}

const View::Unit* ConstUnit::Find(std::string_view nameOrPath) const {
  // Where this path ends in a separator, or the other begins with two, the joined path reads as
  // neither does alone.
  const bool joinedDiffers =
      !path_.empty() && (Util::IsPathSeparator(path_.back()) ||
                         (nameOrPath.size() > 1 && Util::IsPathSeparator(nameOrPath[0]) &&
                          nameOrPath[1] == nameOrPath[0]));
  if (joinedDiffers) return Get(nameOrPath).Find();
  const View::Unit* unit = Find();
  return unit != nullptr ? Util::FindByNameOrPath(nameOrPath, unit) : nullptr;
}

ConstUnit ConstUnit::GetProperty(const Title& name) const {
  return At(Util::JoinPropertyPath(path_, name));
}

ConstUnit ConstUnit::GetByPath(Common::StringView fragment) const {
  Common::String path = path_;
  if (!fragment.empty() && !Util::IsPathSeparator(fragment.front())) path += u'.';
  path += fragment;
  return At(std::move(path));
}

ConstUnit::ElementProxy ConstUnit::GetElement(std::uint64_t index) const { return {*this, index}; }

ConstUnit::TraitProxy ConstUnit::GetTrait(const Title& name) const { return {*this, name}; }

bool ConstUnit::HasPath(Common::StringView fragment) const {
  return Util::PathExists(Common::String(path_).append(fragment), slot_->root);
}

void ConstUnit::Reset(const ConstUnit& other, Common::String path) {
  slot_ = other.slot_;
  path_ = std::move(path);
}

void ConstUnit::Reset(std::shared_ptr<const View::Unit> root, Common::String path) {
  slot_->root = std::move(root);
  slot_->base = nullptr;
  slot_->basePath.clear();
  slot_->below = {};
  path_ = std::move(path);
}

const View::Unit& ConstUnit::ElementProxy::GetArrayUnit() const {
  if (array_.slot_->root == nullptr) throw EmptyUnitHolder(array_.GetPath());
  const View::Unit* unit = array_.Find();
  if (unit == nullptr) throw MissingUnitAccess(array_.GetPath());
  return *unit;
}

const View::ArrayValue& ConstUnit::ElementProxy::GetArray() const {
  return ExpectArray(GetArrayUnit(), array_);
}

bool ConstUnit::ElementProxy::Exists() const { return index_ < GetArray().GetSize(); }

const View::Unit& ConstUnit::ElementProxy::GetUnit() const {
  const View::Unit* element = ReadArrayElement(GetArrayUnit(), index_);
  if (element == nullptr) throw ArrayUnitIndexAccess(array_.GetPath(), index_);
  return *element;
}

std::shared_ptr<const View::Unit> ConstUnit::ElementProxy::GetUnitPtr() const {
  if (!Exists()) return nullptr;
  return {array_.slot_->root, &GetUnit()};
}

const View::Unit& ConstUnit::TraitProxy::GetOwner() const {
  if (owner_.slot_->root == nullptr) throw EmptyUnitTraitAccess(name_, owner_.GetPath());
  const View::Unit* unit = owner_.Find();
  if (unit == nullptr) throw UnitMissingTraitAccess(name_, owner_.GetPath());
  return *unit;
}

bool ConstUnit::TraitProxy::Exists() const {
  return owner_.slot_->root != nullptr && Util::HasTrait(GetOwner(), name_);
}

}  // namespace Por
