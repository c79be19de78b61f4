#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// The entries of the folder in the query's "path": [{"name", "type", "isHidden", "size"}].
Http::HandlerFunction GetFileSystemItems;

}  // namespace ZqmRestApi
