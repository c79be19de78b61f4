#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Por, JsonTooDeepKey, "The document is nested deeper than {0} levels.")
ZQM_MESSAGE(Por, JsonBlobInvalidKey, "A binary value of the document is not valid base64.")
