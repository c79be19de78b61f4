#pragma once

#include "common/guid.h"
#include "dml/view/view_spec.h"

namespace ZqmRestApi {

// The view of the machine record with that id.
Dml::ViewSpec MakeMachineQuery(const Common::Guid& id);

}  // namespace ZqmRestApi
