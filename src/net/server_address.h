// Address texts of the form [http[s]://[user[:password]@]]host[:port][path].
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Http {

struct ParsedAddress {
  enum class Kind : std::uint32_t { NoScheme, Http, Https };

  bool operator==(const ParsedAddress&) const = default;

  Kind kind = Kind::NoScheme;
  std::string host;        // An IPv6 address keeps its brackets.
  std::uint16_t port = 0;  // 0 when the text has none.
  std::string path;
  std::string user;
  std::string password;
  std::string base;       // Scheme and host.
  std::string authority;  // Scheme, credentials, host and port.
  std::string full;       // Authority and path.
};

// The empty record for a text of another form. Any other scheme is read as a host, with "//" and
// the rest as its path.
ParsedAddress ParseServerAddress(std::string_view text);

}  // namespace Http
