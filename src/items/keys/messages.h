/*
 * Defines the message for a stored key that turns out empty.
 */
#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Dori::Gxt, ItemKeyEmptyKey, "The stored item key is empty.")
