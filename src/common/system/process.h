// What the module can learn about the process that it runs in.
#pragma once

#include <string>
#include <string_view>

#include "common/text/string.h"

namespace Common {

bool IsDebuggerAttached();

// The absolute, normalised path of this module's file; empty when it cannot be found.
std::string GetModulePath();
// The same, with the bytes 0x80 to 0xFF as U+F880 to U+F8FF.
String GetWideModulePath();
std::string GetModuleFileName();

// Appends `path` to the absolute path `base`, resolving "." and ".." without asking the file
// system.
void NormalizePath(std::string& base, std::string_view path);

// Empty when the variable is unset or not valid UTF-8.
String GetEnvironmentString(StringView name);

// Where one of the plug-in's fixed absolute paths, such as "/etc/Brenvik", lies under the service
// that loaded it. Not for paths that a caller names.
std::string SystemPath(std::string_view absolutePath);
String SystemPath(StringView absolutePath);

}  // namespace Common
