// Input: the route of a unit tree.

#include "por/errors.h"
#include "tests/fuzz/unit_checks.h"

// The lambda assigns the unit only when the route is read to its end, so after one of the listed
// errors it is still null.
void Fuzz::Run(std::string_view input) {
  Por::Construction::UnitPtr unit;
  Succeeds([&] { unit = Por::Util::BuildUnitFromRoute(AsBytes(input), Por::GetFactory()); },
           {Por::kBadRoute, Por::kInvalidAccess, Por::kTypeMismatch, Por::kNullItem,
            Por::kAssignKindMismatch, Por::kAssignTraitsMismatch});
  if (unit) CheckUnit(*unit);
}
