#include "registration/server/split_url.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace AgentRestApi {
namespace {

constexpr std::size_t kNowhere = std::string_view::npos;
constexpr std::string_view kSchemeEnd = "://";

std::uint32_t ReadPort(std::string_view text) {
  const long long port = std::strtoll(std::string(text).c_str(), nullptr, 10);
  return std::in_range<std::uint32_t>(port) ? static_cast<std::uint32_t>(port) : 0;
}

void SetHostAndPort(Http::SimpleUri& out, std::string_view text) {
  Http::UriAuthority authority = out.GetAuthority();
  const std::size_t colon = text.find(':', text.starts_with('[') ? text.find(']') : 0);
  authority.host = text.substr(0, colon);
  if (colon != kNowhere) authority.port = ReadPort(text.substr(colon + 1));
  out.SetAuthority(authority);
}

}  // namespace

void SplitUrl(Http::SimpleUri& out, std::string_view url) {
  if (url.empty()) return;
  if (const std::size_t mark = url.find('?'); mark != kNowhere) {
    out.SetQuery(std::string(url.substr(mark + 1)));
  }
  const std::string_view fromColon = url.substr(std::min(url.find_first_of(":?"), url.size()));
  if (fromColon.starts_with(kSchemeEnd) && fromColon.size() > kSchemeEnd.size()) {
    out.SetScheme(std::string(url.substr(0, url.size() - fromColon.size())));
    url = fromColon.substr(kSchemeEnd.size());
  }
  url = url.substr(0, url.find('?'));
  const std::size_t slash = url.find('/');
  SetHostAndPort(out, url.substr(0, slash));
  if (slash != kNowhere) out.SetPath({.text = std::string(url.substr(slash))});
}

}  // namespace AgentRestApi
