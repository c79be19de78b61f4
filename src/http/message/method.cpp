/*
 * Turns methods into their names and back through one table, in which a method's number is its
 * index.
 */
#include "http/message/method.h"

#include <algorithm>
#include <array>

namespace Http {
namespace {

// Must keep the order of the enum: Put is 3, so "PUT" stands at index 3.
constexpr std::array<std::string_view, 16> kNames = {
    "GET",     "HEAD",     "POST",      "PUT",  "DELETE", "MKCOL", "COPY",    "MOVE",
    "OPTIONS", "PROPFIND", "PROPPATCH", "LOCK", "UNLOCK", "TRACE", "CONNECT", "PATCH"};

}  // namespace

std::string MethodToString(Method method) {
  const auto index = static_cast<std::size_t>(method);
  return std::string(index < kNames.size() ? kNames[index] : "UNKNOWN");
}

std::optional<Method> ParseMethod(std::string_view name) {
  const auto found = std::ranges::find(kNames, name);
  if (found == kNames.end()) return std::nullopt;
  return static_cast<Method>(found - kNames.begin());
}

}  // namespace Http
