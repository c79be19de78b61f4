#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// Writes the settings of the web control panel in the body to the registry, and answers 204. Only
// for a caller that is bound to this machine's instance, and only for settings that the system's
// configuration file does not fix. A refused request writes nothing.
Http::HandlerFunction PatchWebCp;

}  // namespace ZqmRestApi
