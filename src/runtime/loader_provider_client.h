// The add-on loader provider that the service handed to this module. Thread-safe.
#pragma once

#include "runtime/addon_loader.h"

namespace AddonLoaderProviderClient {

// Replacing one provider by another is reported as a failed assertion, and done.
void SetInstance(Core::AddonLoaderProvider* provider);

// While none is set, reports a failed assertion and gives a provider whose loaders hold no add-on
// and fail every load with kNullAddonLoader.
Core::AddonLoaderProvider& GetInstance();

}  // namespace AddonLoaderProviderClient
