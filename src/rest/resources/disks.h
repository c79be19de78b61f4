#pragma once

#include "rest/handler.h"

namespace ZqmRestApi {

// Lists the machine's disks as the item tree shows them. A disk whose attributes have no JSON form
// is left out.
Http::HandlerFunction GetDisks;

}  // namespace ZqmRestApi
