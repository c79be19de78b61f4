#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Dori::Human, PathLinkRequestedKey, "The path of {0} was requested.")
