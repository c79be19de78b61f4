#include "host/store/object_table.h"

#include <set>

#include "dml/store/object_key.h"
#include "por/builder/blob_walking_route.h"
#include "por/model/cast.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"
#include "por/query/unit_match.h"

namespace Host {
namespace {

using namespace Por::Util;
using Por::View::Property;
using Por::View::Trait;
using Por::View::Unit;

constexpr Por::Title kTypeTrait = "Is";
constexpr Por::Title kEqualValueTrait = "EqualValue";
constexpr const char* kEveryObjectTerm = "";

// The same bytes for equal values. The copy leaves out the value's traits and puts properties and
// traits below it in their one order; a plain value without traits is as the copy would be.
std::string Encode(const Unit& value) {
  const Por::Kind kind = GetValueTypeIndex(value);
  const bool plain = kind != Por::Kind::Composite && kind != Por::Kind::Array && !HasTraits(value);
  const Por::Blob bytes =
      WriteRoute(plain ? value : *CopyUnitValue(value, Por::GetInMemoryUnitFactory()));
  return {bytes.begin(), bytes.end()};
}

// The value that a source must have to match the pattern; null when several will do.
const Unit* DemandedValue(const Unit& pattern) {
  const Unit* operand = nullptr;
  Por::Find(pattern.GetTraits(), kEqualValueTrait,
            [&](const Trait& trait) { operand = &trait.GetValue(); });
  const Por::Kind kind = GetValueTypeIndex(pattern);
  const bool plain = !HasTraits(pattern) && kind != Por::Kind::Nil && kind != Por::Kind::Composite;
  return plain ? &pattern : operand;
}

// The index terms of an object, or those that an object must have to match a pattern.
std::vector<std::string> TermsOf(const Unit& unit, const Unit* (*valueOf)(const Unit&)) {
  std::vector<std::string> terms{kEveryObjectTerm};
  Por::Find(unit.GetTraits(), kTypeTrait,
            [&](const Trait& type) { terms.push_back('^' + Encode(type.GetValue())); });
  if (!IsComposite(unit)) return terms;
  Por::ForEach(Por::AccessComposite(unit), [&](const Property& property) {
    const Unit* value = valueOf(property.GetValue());
    if (value == nullptr) return;
    if (property.GetName() == kIdProperty || GetValueTypeIndex(*value) == Por::Kind::Guid) {
      terms.push_back('.' + (property.GetName().GetText() + ('\0' + Encode(*value))));
    }
  });
  return terms;
}

std::vector<std::string> TermsOfObject(const Unit& object) {
  return TermsOf(object, [](const Unit& value) { return &value; });
}

}  // namespace

const Unit& KeyOf(const Unit& object) {
  if (const Unit* key = Dml::FindObjectKey(object)) return *key;
  if (const Property* id = IsComposite(object) ? FindPropertyValue(object, kIdProperty) : nullptr) {
    return id->GetValue();
  }
  static const auto nil = Por::GetInMemoryUnitFactory().CreateNil();
  return *nil;
}

std::string IdentityOf(const Unit& object) {
  std::set<std::string> types;
  Por::Find(object.GetTraits(), kTypeTrait,
            [&](const Trait& type) { types.insert(Encode(type.GetValue())); });
  std::string identity = Encode(KeyOf(object));
  for (const std::string& type : types) identity += type;
  return identity;
}

const Row* ObjectTable::Find(const std::string& identity) const {
  const auto found = rows_.find(identity);
  return found != rows_.end() ? &found->second : nullptr;
}

std::vector<Row> ObjectTable::Select(const Unit* pattern) const {
  const Rows* fewest = nullptr;
  for (const std::string& term : pattern != nullptr ? TermsOf(*pattern, DemandedValue)
                                                    : std::vector<std::string>{kEveryObjectTerm}) {
    const auto found = index_.find(term);
    if (found == index_.end()) return {};
    if (fewest == nullptr || found->second.size() < fewest->size()) fewest = &found->second;
  }

  std::vector<Row> rows;
  rows.reserve(fewest->size());
  for (const auto& [number, row] : *fewest) {
    if (pattern == nullptr || Por::MatchPattern(*row->object, *pattern)) rows.push_back(*row);
  }
  return rows;
}

void ObjectTable::Apply(const std::string& identity, const Row& row) {
  if (const auto old = rows_.extract(identity)) {
    for (const std::string& term : TermsOfObject(*old.mapped().object)) {
      Rows& rows = index_[term];
      rows.erase(old.mapped().number);
      if (rows.empty()) index_.erase(term);
    }
  }
  if (!row.object) return;
  const Row& added = rows_[identity] = row;
  for (const std::string& term : TermsOfObject(*row.object)) index_[term][row.number] = &added;
}

}  // namespace Host
