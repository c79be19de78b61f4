// The objects that a new store starts with. A seed is a JSON array of objects in typed JSON.
#pragma once

#include <filesystem>
#include <vector>

#include "host/store/object_table.h"

namespace Host {

// Throws Common::Error, with a text that names the file and the fault.
std::vector<Object> ReadSeed(const std::filesystem::path& file);

// The seeds in sample/.
std::vector<Object> SampleMachine();

}  // namespace Host
