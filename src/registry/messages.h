#pragma once

#include "common/text/message_key.h"

// Part of the registry's key paths and of the user's directory name, so the same in all languages.
ZQM_MESSAGE(Common::Registry, ProductNameKey, "Brenvik")

ZQM_MESSAGE(Common::Registry, FixedLevelKey, "This level of the registry cannot be changed.")
ZQM_MESSAGE(Common::Registry, ValueOutsideKeyKey, "A value cannot be stored at this level.")
ZQM_MESSAGE(Common::Registry, SlashInNameKey, "The name of a top-level key cannot contain '/'.")
ZQM_MESSAGE(Common::Registry, TooDeepKey, "The registry keys are nested too deeply.")
ZQM_MESSAGE(Common::Registry, ForeignFileKey, "The file is not a registry file.")
ZQM_MESSAGE(Common::Registry, RootUnavailableKey, "The registry root key could not be opened.")
ZQM_MESSAGE(Common::Registry, MalformedValueKey, "The registry value does not match its type.")
ZQM_MESSAGE(Common::Registry, UnknownValueTypeKey, "The registry value has an unknown type.")
ZQM_MESSAGE(Common::Registry, DeletedKey, "The registry key or value has been deleted.")
ZQM_MESSAGE(Common::Registry, StorageUnavailableKey, "The registry folder could not be opened.")
ZQM_MESSAGE(Common::Registry, KeyNotFoundKey, "The registry key was not found.")
ZQM_MESSAGE(Common::Registry, ValueNotFoundKey, "The registry value was not found.")
ZQM_MESSAGE(Common::Registry, ValueTypeMismatchKey, "The registry value has an unexpected type.")
