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

const View::ArrayValue& ExpectArray(const View::Unit& unit, Common::StringView path) {
  if (!Util::IsArray(unit)) throw UnitArrayExpected(path);
  return AccessArray(unit);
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
  if (unit == nullptr) throw UnitMissingPropertyAccess(path_);
  return *unit;
}

const View::ArrayValue& ConstUnit::GetArray() const { return ExpectArray(GetUnit(), path_); }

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
  // A name or path of ASCII that needs no escaping is widened as it stands, in one allocation.
  const bool named = nameOrPath.empty() || !Util::IsPathSeparator(nameOrPath.front());
  if (std::ranges::all_of(nameOrPath,
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
      (!named || nameOrPath.find_first_of(".^") == std::string_view::npos)) {
    Common::String path;
    path.reserve(path_.size() + 1 + nameOrPath.size());
    path.append(path_);
    if (named) path += u'.';
    path.append(nameOrPath.begin(), nameOrPath.end());
    return At(std::move(path));
  }
  Common::String text = Common::ToUtf16String(nameOrPath);
  if (text.empty() || !Util::IsPathSeparator(text.front())) {
    text = u'.' + Util::EscapePathComponent(std::move(text));
  }
  return At(path_.empty() ? std::move(text) : path_ + text);
}

const View::Unit* ConstUnit::Find(std::string_view nameOrPath) const {
  const bool isPath = !nameOrPath.empty() && Util::IsPathSeparator(nameOrPath.front());
  // Not find_first_of, which searches the set once for each character.
  const bool plain = (isPath || std::ranges::none_of(nameOrPath, Util::IsPathSeparator)) &&
                     (path_.empty() || !Util::IsPathSeparator(path_.back())) &&
                     std::ranges::adjacent_find(nameOrPath, [](char a, char b) {
                       return a == b && Util::IsPathSeparator(a);
                     }) == nameOrPath.end();
  if (!plain) return Get(nameOrPath).Find();
  const View::Unit* unit = Find();
  return unit != nullptr ? Util::FindUnit(nameOrPath, unit) : nullptr;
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
  path_ = std::move(path);
}

const View::Unit& ConstUnit::ElementProxy::GetArrayUnit() const {
  if (array_.slot_->root == nullptr) throw EmptyUnitHolder(array_.path_);
  const View::Unit* unit = array_.Find();
  if (unit == nullptr) throw MissingUnitAccess(array_.path_);
  return *unit;
}

const View::ArrayValue& ConstUnit::ElementProxy::GetArray() const {
  return ExpectArray(GetArrayUnit(), array_.path_);
}

bool ConstUnit::ElementProxy::Exists() const { return index_ < GetArray().GetSize(); }

const View::Unit& ConstUnit::ElementProxy::GetUnit() const {
  const View::Unit* element = ReadArrayElement(GetArrayUnit(), index_);
  if (element == nullptr) throw ArrayUnitIndexAccess(array_.path_, index_);
  return *element;
}

std::shared_ptr<const View::Unit> ConstUnit::ElementProxy::GetUnitPtr() const {
  if (!Exists()) return nullptr;
  return {array_.slot_->root, &GetUnit()};
}

const View::Unit& ConstUnit::TraitProxy::GetOwner() const {
  if (owner_.slot_->root == nullptr) throw EmptyUnitTraitAccess(name_, owner_.path_);
  const View::Unit* unit = owner_.Find();
  if (unit == nullptr) throw UnitMissingTraitAccess(name_, owner_.path_);
  return *unit;
}

bool ConstUnit::TraitProxy::Exists() const {
  return owner_.slot_->root != nullptr && Util::HasTrait(GetOwner(), name_);
}

}  // namespace Por
