#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Xml, TooManyAttributesKey, "Binary XML holds at most 255 attributes per element.")
