#include "net/server_address.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "common/text/strings.h"

namespace Http {
namespace {

using Kind = ParsedAddress::Kind;
constexpr std::size_t kNowhere = std::string_view::npos;

constexpr struct {
  std::string_view text;
  Kind kind;
} kSchemes[] = {{"http://", Kind::Http}, {"https://", Kind::Https}, {"", Kind::NoScheme}};

struct Pieces {
  std::string_view host;
  std::string_view port;
  std::string_view path;
  std::string_view user;
  std::string_view password;
};

// Cuts off the first `count` characters, or all when there are fewer.
std::string_view Take(std::string_view& text, std::size_t count) {
  const std::string_view taken = text.substr(0, count);
  text.remove_prefix(taken.size());
  return taken;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != kNowhere; }

std::optional<Pieces> SplitFromHost(std::string_view text) {
  Pieces pieces;
  if (text.starts_with('[')) {
    const std::size_t bracket = text.rfind(']');
    if (bracket == kNowhere || HasLineBreak(text)) return std::nullopt;
    pieces.host = Take(text, bracket + 1);
  } else {
    pieces.host = Take(text, text.find_first_of("/:[]"));
    if (pieces.host.empty() || HasLineBreak(text)) return std::nullopt;
  }
  if (text.starts_with(':')) text.remove_prefix(1);
  pieces.port = Take(text, text.find_first_not_of("0123456789"));
  pieces.path = text;
  return pieces;
}

// What precedes the first '@' counts as credentials if it can and a host follows.
std::optional<Pieces> SplitAfterScheme(std::string_view text) {
  const std::size_t at = text.find('@');
  std::string_view credentials = text.substr(0, at);
  if (at != kNowhere && std::ranges::count(credentials, ':') <= 1) {
    if (auto pieces = SplitFromHost(text.substr(at + 1))) {
      pieces->user = Take(credentials, credentials.find(':'));
      Take(credentials, 1);
      pieces->password = credentials;
      return pieces;
    }
  }
  return SplitFromHost(text);
}

ParsedAddress Assemble(Kind kind, std::string_view scheme, const Pieces& pieces) {
  if (pieces.user.empty() ? !pieces.password.empty() : kind == Kind::NoScheme) return {};

  ParsedAddress address;
  const std::string_view digits = pieces.port;
  if (!digits.empty() &&
      std::from_chars(digits.begin(), digits.end(), address.port).ec != std::errc()) {
    return {};
  }
  address.kind = kind;
  address.host = pieces.host;
  address.path = pieces.path;
  address.user = pieces.user;
  address.password = pieces.password;
  address.base = std::string(scheme) + address.host;

  address.authority = std::string(scheme) + address.user;
  if (!address.password.empty()) address.authority += ':' + address.password;
  if (!address.user.empty()) address.authority += '@';
  address.authority += address.host;
  if (address.port != 0) address.authority += ':' + std::to_string(address.port);
  address.full = address.authority + address.path;
  return address;
}

}  // namespace

ParsedAddress ParseServerAddress(std::string_view text) {
  for (const auto& scheme : kSchemes) {
    if (!text.starts_with(scheme.text)) continue;
    if (const auto pieces = SplitAfterScheme(text.substr(scheme.text.size()))) {
      return Assemble(scheme.kind, scheme.text, *pieces);
    }
  }
  return {};
}

}  // namespace Http
