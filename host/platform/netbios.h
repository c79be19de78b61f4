#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Host {

// Gives a name's address as dotted text. Called on any thread.
using NetbiosResolver = std::function<std::optional<std::string>(const std::string& name)>;

// What stands behind LinuxEx::ResolveNetbiosName. While there is none, no name is known.
void SetNetbiosResolver(NetbiosResolver resolver);

}  // namespace Host
