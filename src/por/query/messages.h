#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Por, MissingOperandKey, "There is no value to compare '{0}' with.")
