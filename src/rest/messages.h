#pragma once

#include "common/text/message_key.h"
#include "platform/registry_keys.h"

// The registry path below which the product keeps its keys, so the same in all languages.
ZQM_MESSAGE(ZqmRestApi, ProductRootPathKey, ZQM_PRODUCT_SETTINGS_KEY)

ZQM_MESSAGE(ZqmRestApi, NoSlicesKey,
            "The backup was not found. Check the archive's path and the backup's id.")
ZQM_MESSAGE(ZqmRestApi, NoDiskLayoutKey, "The disks of this machine could not be read.")
ZQM_MESSAGE(ZqmRestApi, NoFreeLetterKey, "No drive letter is free. Unmount a backup and try again.")
ZQM_MESSAGE(ZqmRestApi, MountFailedKey, "The backup could not be mounted.")
ZQM_MESSAGE(ZqmRestApi, UnmountFailedKey, "The backup could not be unmounted.")
