#pragma once

#include "items/keys/item_key.h"

namespace Dori::Gxt {

// The key for people and logs: ('local id','type') or ('local id','type',{'GUID':'value',...}).
Common::String FormatItemKey(const ItemKey& key);

// Puts a backslash before each backslash and apostrophe.
Common::String EscapeKeyText(const Common::String& text);

}  // namespace Dori::Gxt
