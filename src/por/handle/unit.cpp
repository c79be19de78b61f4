#include "por/handle/unit.h"

#include <utility>

#include "common/text/utf8.h"
#include "por/handle/path_utils.h"
#include "por/handle/unit_errors.h"
#include "por/ops/arrays.h"
#include "por/ops/copy.h"
#include "por/ops/traits.h"

namespace Por {

Unit::Unit(std::shared_ptr<Construction::Unit> root) { SetRoot(std::move(root)); }
Unit::Unit(Construction::UnitPtr root) { SetRoot(std::move(root)); }
Unit::Unit(ArrayTag) { SetRoot(factory_->CreateArray()); }
Unit::Unit(NilTag) { SetNil(); }
Unit::Unit(CompositeTag) { SetRoot(factory_->CreateComposite()); }
Unit::Unit(const View::Unit& unit) { Set(unit); }
Unit::Unit(const ConstUnit& handle) : ConstUnit(handle.GetFactory()) { SetRoot(handle.Copy()); }

Unit& Unit::operator=(const Unit& source) {
  const View::Unit* unit = source.Find();
  if (unit == nullptr) {
    Erase();
  } else if (path_.empty()) {
    Reset(source, source.path_);
  } else {
    Set(*unit);
  }
  return *this;
}

Unit& Unit::operator=(const View::Unit& unit) {
  Detach(Util::CopyUnit(unit, *factory_));
  return *this;
}

Unit& Unit::operator=(const std::shared_ptr<const View::Unit>& unit) {
  Detach(unit != nullptr ? Util::CopyUnit(*unit, *factory_) : nullptr);
  return *this;
}

Unit::ElementProxy Unit::GetElement(std::uint64_t index) const { return {*this, index}; }

Unit::TraitProxy Unit::GetTrait(const Title& name) const { return {*this, name}; }

Construction::Unit& Unit::GetUnit() const {
  Construction::Unit* unit = FindWritable();
  if (unit == nullptr) throw UnitMissingPropertyAccess(path_);
  return *unit;
}

std::shared_ptr<Construction::Unit> Unit::GetUnitPtr() const {
  if (!Exists()) return nullptr;
  return {slot_->writable, &GetUnit()};
}

Construction::ArrayValue& Unit::GetArray() const {
  Construction::Unit& unit = GetUnit();
  if (!Util::IsArray(unit)) throw UnitArrayExpected(path_);
  return AccessArray(unit);
}

void Unit::Set(Construction::UnitPtr unit) {
  SetRoot(Util::PutUnitInLocation(slot_->writable, std::move(unit), path_, *factory_));
}

void Unit::Set(const View::Unit& unit) { Set(Util::CopyUnit(unit, *factory_)); }
void Unit::SetNil() { Set(factory_->CreateNil()); }
void Unit::SetDWord(std::uint32_t value) { Set(factory_->CreateDWord(value)); }
void Unit::SetSQWord(std::int64_t value) { Set(factory_->CreateSQWord(value)); }
void Unit::SetGuid(const Common::Guid& value) { Set(factory_->CreateGuid(value)); }
void Unit::SetString(const Common::String& value) { Set(factory_->CreateString(value)); }
void Unit::SetString(std::string_view utf8) { Set(MakeStringUnit(utf8, *factory_)); }

void Unit::Erase() {
  if (path_.empty()) {
    SetRoot(nullptr);
  } else if (slot_->writable != nullptr) {
    Util::RemoveUnitAtPath(*slot_->writable, path_);
  }
}

void Unit::Apply(const Constraint& constraint) {
  if (constraint == nullptr) throw MatchTraitPatternNullPointer(path_);
  constraint->Apply(*this);
}

void Unit::Rebind(std::shared_ptr<Construction::Unit> root, Common::String path) {
  SetRoot(std::move(root));
  path_ = std::move(path);
}

Construction::Unit* Unit::FindWritable() const {
  return Util::FindUnit(path_, slot_->writable.get());
}

void Unit::SetRoot(std::shared_ptr<Construction::Unit> root) {
  slot_->root = root;
  slot_->writable = std::move(root);
}

void Unit::Detach(Construction::UnitPtr root) {
  slot_ = std::make_shared<RootSlot>();
  Rebind(std::move(root), {});
}

Construction::Unit& Unit::ElementProxy::GetArrayUnit() const {
  if (array_.slot_->writable == nullptr) throw EmptyUnitHolder(array_.path_);
  Construction::Unit* unit = Share(array_).FindWritable();
  if (unit == nullptr) throw MissingUnitAccess(array_.path_);
  return *unit;
}

Construction::Unit& Unit::ElementProxy::GetUnit() const {
  Construction::Unit* element = ReadArrayElement(GetArrayUnit(), index_);
  if (element == nullptr) throw ArrayUnitIndexAccess(array_.path_, index_);
  return *element;
}

std::shared_ptr<Construction::Unit> Unit::ElementProxy::GetUnitPtr() const {
  if (!Exists()) return nullptr;
  return {array_.slot_->writable, &GetUnit()};
}

Construction::Unit& Unit::TraitProxy::GetOwner() const {
  if (owner_.slot_->writable == nullptr) throw EmptyUnitTraitAccess(name_, owner_.path_);
  Construction::Unit* unit = Share(owner_).FindWritable();
  if (unit == nullptr) throw UnitMissingTraitAccess(name_, owner_.path_);
  return *unit;
}

void Unit::TraitProxy::Set(Construction::UnitPtr value) {
  Util::AddTrait(GetOwner(), name_, std::move(value), GetFactory());
}

void Unit::TraitProxy::Set(const View::Unit& value) { Set(Util::CopyUnit(value, GetFactory())); }

void Unit::TraitProxy::Set(const char* utf8) {
  Set(MakeStringUnit(Common::ViewOf(utf8), GetFactory()));
}

void Unit::TraitProxy::Set(const ConstUnit& value) {
  if (const View::Unit* unit = value.Find()) Set(*unit);
}

void Unit::TraitProxy::SetNil() { Set(MakeNilUnit(GetFactory())); }

Unit MarkAsPrimaryKey(const Unit& unit) {
  Unit::TraitProxy primaryKey = unit.GetTrait("PrimaryKey");
  if (!primaryKey.Exists()) primaryKey.SetNil();
  return unit;
}

Construction::UnitPtr MakeNilUnit(const Construction::UnitFactory& factory) {
  return factory.CreateNil();
}

Construction::UnitPtr MakeStringUnit(std::string_view utf8,
                                     const Construction::UnitFactory& factory) {
  return factory.CreateString(Common::ToUtf16String(utf8));
}

}  // namespace Por
