// The name resolution of the service's Linux support library.
#pragma once

#include <string>

namespace LinuxEx {

// Gives the host's IPv4 address as dotted text, or returns false. Thread-safe; may block.
bool ResolveNetbiosName(const char* host, std::string& address);

}  // namespace LinuxEx
