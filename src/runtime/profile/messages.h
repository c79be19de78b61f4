#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(AccessManagement, CredentialsNotChangedKey,
            "The stored credentials could not be changed.")
ZQM_MESSAGE(AccessManagement, CredentialsNotReadKey, "The stored credentials could not be read.")
ZQM_MESSAGE(AccessManagement, NotSupportedByProfileKey,
            "The system profile does not support this operation.")
ZQM_MESSAGE(AccessManagement, BlobNotChangedKey, "A stored secret could not be changed.")
ZQM_MESSAGE(AccessManagement, BlobNotReadKey, "A stored secret could not be read.")
