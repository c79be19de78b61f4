#pragma once

#include "por/model/factory.h"

namespace Por::Util {

// Writes the source's values into the target where they stand. Arrays are refilled with copies;
// traits, and properties that the source lacks, stay as they are.
//
// Throws before anything is written when, at any level, the kinds differ (kAssignKindMismatch) or
// the target lacks a property (kAssignUnknownProperty) or trait (kAssignTraitsMismatch) of the
// source. A unit may be assigned to itself, but neither may lie inside the other.
void AssignUnit(Modification::Unit& target, const View::Unit& source,
                const Construction::UnitFactory& factory);

}  // namespace Por::Util
