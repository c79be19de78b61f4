#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Runtime, NotFoundByNameKey, "The service has no component '{0}'.")
ZQM_MESSAGE(Runtime, NotFoundByIdKey, "The service has no component with the id {0}.")
ZQM_MESSAGE(Runtime, BadCastByNameKey, "The component '{0}' does not offer the interface {1}.")
ZQM_MESSAGE(Runtime, BadCastByIdKey,
            "The component with the id {0} does not offer the interface {1}.")
ZQM_MESSAGE(Runtime, NoBrainKey, "The service's task engine is not available.")
ZQM_MESSAGE(Runtime, NoPostOfficeKey, "The service's object store is not available.")
ZQM_MESSAGE(Runtime, NoObjectRegistryKey, "The service's object registry is not available.")
ZQM_MESSAGE(Runtime, NoMessageProcessorKey, "The service's message processor is not available.")
ZQM_MESSAGE(Runtime, NoAddonLoaderKey, "The service's add-ons cannot be reached.")
