/*
 * Holds the texts of location errors; {0} takes the location.
 */
#pragma once

#include "common/text/message_key.h"

/* Its location passes through HidePassword first. */
ZQM_MESSAGE(LocationManagement, NoArchiveNameKey, "The location '{0}' does not name an archive.")
ZQM_MESSAGE(LocationManagement, InvalidOnlineUriKey,
            "'{0}' is not a valid online storage location.")
ZQM_MESSAGE(LocationManagement, OtherProviderKey,
            "The location '{0}' belongs to another storage provider.")
