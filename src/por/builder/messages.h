#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Por, BuilderOutOfOrderKey, "The parts of an object were given in an impossible order.")
ZQM_MESSAGE(Por, BuilderTooDeepKey, "An object is nested more than {0} levels deep.")
ZQM_MESSAGE(Por, BadRouteKey, "The encoded object is damaged at offset {1}: {0}")
ZQM_MESSAGE(Por, RouteValueTooLongKey, "A value of {0} bytes is too long to be encoded.")
