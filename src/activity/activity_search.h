#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "dml/store/object_store.h"
#include "por/model/factory.h"

namespace Dori::Protection {

// The ids of the plan's activities that are in one of the states (see Duv::ActivityState), in the
// store's order. An empty set stands for every state. A command id other than the null GUID keeps
// only the business activities which that command started.
//
// Blocks. Throws the store's failure, which includes an activity without a GUID in "ID".
std::vector<Common::Guid> CollectPlanActivityIDs(const Common::Guid& planId,
                                                 const std::set<std::uint32_t>& states,
                                                 Dml::PostOffice& postOffice,
                                                 const Por::Construction::UnitFactory& factory,
                                                 const Common::Guid& commandId);

}  // namespace Dori::Protection
