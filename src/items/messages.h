#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Dori::Gxt, MalformedItemKey, "The stored item is malformed.")
ZQM_MESSAGE(Dori::Gxt, MalformedItemTypeKey, "The stored item type is malformed.")
ZQM_MESSAGE(Dori::Gxt, NoRootItemKey, "The root of the item tree was not found.")
ZQM_MESSAGE(Dori::Gxt, ErrorItemKey, "The item is not accessible.")
ZQM_MESSAGE(Dori::Gxt, ItemNotFoundKey, "The item {0} was not found.")
ZQM_MESSAGE(Dori::Gxt, LookupFailedKey, "Failed to look up the item {0}. {1}")
ZQM_MESSAGE(Dori::Gxt, RoutesRequestedKey, "The routes of {0} were requested.")
ZQM_MESSAGE(Dori::Gxt, ParentRequestedKey, "The item {0} names {1} as its parent.")
ZQM_MESSAGE(Dori::Gxt, InconsistentTreeKey, "The item tree is inconsistent.")
