#pragma once

#include "common/guid.h"
#include "dml/view/view_spec.h"
#include "por/handle/unit.h"

namespace ZqmRestApi {

// The "Type" of an instance that is a whole machine.
inline constexpr std::uint32_t kMachineInstanceType = 1;

Por::Unit MakeMachineInstancePattern();

// The view of the machine record with that id.
Dml::ViewSpec MakeMachineQuery(const Common::Guid& id);

}  // namespace ZqmRestApi
