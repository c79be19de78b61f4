#pragma once

#include <filesystem>

namespace Host {

// Moves the plug-in's fixed system paths below `root`. There is no default: asking for the root
// before it is set aborts, so that nothing here can touch the machine's own files by accident.
void SetSystemRoot(const std::filesystem::path& root);

}  // namespace Host
