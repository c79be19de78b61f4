#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "host/app/options.h"
#include "host/components/token_authority.h"

namespace Host {

// `zqm-host token`
struct TokenCommand {
  std::filesystem::path state;
  std::vector<Scope> scopes;
  std::string subject = "developer";
  std::int32_t expiresIn = 3600;
};

struct HelpCommand {
  std::string text;
};

using Command = std::variant<Options, TokenCommand, HelpCommand>;

// Throws a std::exception whose text tells the user what is wrong.
Command ParseCommandLine(int argc, const char* const* argv);

}  // namespace Host
