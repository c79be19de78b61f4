// The objects that a new store starts with. A seed is a JSON array of objects in typed JSON.
#pragma once

#include <filesystem>
#include <vector>

#include "host/store/object_table.h"

namespace Host {

// A seed file, or a folder of them whose .json files are read in the order of their names, as
// sample/ is. Throws Common::Error, with a text that names the file and the fault.
std::vector<Object> ReadSeed(const std::filesystem::path& path);

// The seeds in sample/, in the same order.
std::vector<Object> SampleMachine();

}  // namespace Host
