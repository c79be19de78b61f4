#pragma once

#include "runtime/addon.h"

// The module's only export. Hands the registrar the one add-on, an Http::ServerModelBuilder.
extern "C" void LoadAddons(Core::AddonRegistrar* registrar);
