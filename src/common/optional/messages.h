#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Common, OptionalValueMissingKey, "The optional value is not set.")
