#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/diagnostics/log_level.h"
#include "host/store/object_table.h"

namespace Host {

// What the command line says about a run of the host.
struct Options {
  std::filesystem::path state = ".state";
  std::string listen = "127.0.0.1:8700";
  int logLevel = Common::kLogInfo;
  double runSeconds = 10;                 // How long a simulated backup takes.
  std::filesystem::path seed;             // Empty for the sample machine.
  std::vector<Object> seedObjects;        // What the seed holds, read with the command line, until
                                          // the host moves it into its store.
  std::filesystem::path caFile;           // Empty for the machine's CAs.
  std::string managementServer;           // Empty for an agent core that has yet to register.
  std::uint64_t bodyLimit = 1024 * 1024;  // The largest request body, in bytes.
  std::size_t connections = 0;            // Open at once; 0 for what the host can hold.
  std::vector<std::pair<std::string, std::string>> settings;  // Stored before anything starts.
};

}  // namespace Host
