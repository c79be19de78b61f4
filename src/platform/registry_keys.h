// Registry keys that the service's installer lays out, and the development host with it.
#pragma once

// The key below which the product keeps its settings. A macro, so that a literal of any encoding
// can be joined to it: u"" ZQM_PRODUCT_SETTINGS_KEY "\\MachineManager".
#define ZQM_PRODUCT_SETTINGS_KEY "Software\\Brenvik\\Ormindel\\Settings"
