#include "host/components/selection_facade.h"

#include "host/errors.h"
#include "items/keys/disk_types.h"
#include "items/keys/key_tags.h"
#include "items/keys/patterns.h"
#include "items/keys/well_known.h"
#include "por/ops/arrays.h"
#include "por/serialize/layout.h"
#include "protection/commands.h"
#include "protection/records.h"

namespace Host {
namespace {

namespace Gxt = Dori::Gxt;
namespace Patterns = Gxt::Query::Patterns;

class UnitResult final : public Runtime::Facade::Result {
 public:
  explicit UnitResult(const Por::Unit& unit) : unit_(unit) {}
  const Por::View::Unit& GetUnit() const override { return unit_.GetUnit(); }

 private:
  const Por::Unit unit_;
};

bool SelectsAllDisks(const Gxt::ItemKey& key) {
  Gxt::ItemKeyTag kind;
  return key.GetItemType() == Gxt::kPhysicalInstanceType && key.GetTag(Gxt::kKindTag, kind) &&
         kind.GetValue() == Gxt::kDisksKind;
}

// The keys of the items that a plan's source stands for.
std::vector<Gxt::ItemKey> FindSelectedItems(const ObjectStore& store, const Gxt::ItemKey& source) {
  if (!SelectsAllDisks(source)) {
    // A plan's keys carry the kind of its data; the items' own keys need not.
    const bool stored = store.FindFirst(*Patterns::ItemByKey(source).pattern) != nullptr;
    return {stored ? source : Gxt::WithoutKeyTag(source)};
  }

  const Por::Unit disks = Patterns::Items();
  disks.Get(".ID.ItemType").SetString(Dori::Gct::DiskItemType());
  std::vector<Gxt::ItemKey> keys;
  for (const Object& disk : store.FindAll(disks.GetUnit())) {
    keys.push_back(Gxt::Unit2ItemKey(Por::ConstUnit(disk).Get("ID").GetUnit()));
  }
  return keys;
}

// The reader of an entry insists on all its fields, which a plan's source may lack.
Por::Construction::UnitPtr MakeEntry(const Por::ConstUnit& source, const Gxt::ItemKey& key) {
  const Por::Unit entry(source);
  entry.Get("Key").Set(Patterns::KeyPattern(key).GetUnit());
  if (!entry.Has("Options")) {
    entry.Get("Options").SetNil();
    entry.Get("Options").GetTrait(Por::Serialization::kEmptyTrait).SetNil();
  }
  if (!entry.Has("Excluded")) entry.Get("Excluded").Set(entry.GetFactory().CreateArray());
  return entry.Copy();
}

}  // namespace

std::unique_ptr<Runtime::Facade::Result> SelectionFacade::Invoke(Duv::Message request) {
  if (request.requestType != Dori::Protection::kResolvePlanSourcesRequestId) {
    throw Failure("unknown request " + Common::GuidToString(request.requestType));
  }

  const Por::Unit context(Dori::Protection::BackupContext(Por::GetFactory()).GetBranchPtr());
  context.Get("Session").SetGuid(Common::GenerateGuid());
  const Por::ConstUnit sources = Por::ConstUnit(request.argument).Get(".Target.Inclusions");
  for (std::uint64_t i = 0; sources.IsArray() && i < sources.GetArraySize(); ++i) {
    const Por::ConstUnit source = sources.GetElement(i).ToConstUnit();
    const Gxt::ItemKey selected = Gxt::Unit2ItemKey(source.Get("Key").GetUnit());
    for (const Gxt::ItemKey& key : FindSelectedItems(store_, selected)) {
      Por::AddUnitToArray(context.Get("Includes").GetUnit(), MakeEntry(source, key));
    }
  }
  return std::make_unique<UnitResult>(context);
}

}  // namespace Host
