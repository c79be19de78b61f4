#include "dml/store/readers.h"

#include "por/handle/unit.h"

namespace Dml {
namespace {

// Keeps the unit alive even if the reader changes the handle.
std::shared_ptr<const Por::View::Unit> Resolve(const Por::ConstUnit& handle) {
  handle.GetUnit();  // Throws when there is none.
  return handle.GetUnitPtr();
}

}  // namespace

void ReportReader::Read(const Por::Unit& row) { Read(*Resolve(row)); }

void SubscriptionReader::Created(const Por::Unit& object) { Created(*Resolve(object)); }

void SubscriptionReader::Changed(const Por::Unit& key, const Por::Unit& difference) {
  const auto resolved = Resolve(difference);
  Changed(*Resolve(key), *resolved);
}

void SubscriptionReader::Deleted(const Por::Unit& key) { Deleted(*Resolve(key)); }

}  // namespace Dml
