#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Http {

enum class Method : std::uint8_t {
  Get,
  Head,
  Post,
  Put,
  Delete,
  Mkcol,
  Copy,
  Move,
  Options,
  Propfind,
  Proppatch,
  Lock,
  Unlock,
  Trace,
  Connect,
  Patch,
};

// "GET", "HEAD" ...; "UNKNOWN" for a number without a name.
std::string MethodToString(Method method);

std::optional<Method> ParseMethod(std::string_view name);

}  // namespace Http
