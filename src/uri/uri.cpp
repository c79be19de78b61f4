#include "uri/uri.h"

#include <algorithm>
#include <utility>

#include "common/error/error.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "uri/errors.h"
#include "uri/messages.h"
#include "uri/uri_parser.h"
#include "uri/utils.h"

namespace Common {
namespace {

constexpr std::uint32_t kAllowedInAuthority = AllowAmpersand | AllowEquals | AllowPlus;
constexpr std::uint32_t kAllowedInQuery = AllowSlashes | AllowQuestion | AllowColon;
constexpr std::uint32_t kAllowedInShare = kAllowedInQuery | AllowAt | AllowPercent;

bool StartsWithNoCase(StringView text, StringView prefix) {
  return EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// A single letter before the colon is a drive, not a scheme.
bool HasScheme(StringView text) {
  const std::size_t colon = text.find(u':');
  return colon != StringView::npos && colon >= 2 && IsAsciiLetter(text.front()) &&
         std::ranges::all_of(text.substr(0, colon), [](char16_t c) {
           return IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.';
         });
}

String EncodePath(StringView path) {
  const bool absolute = path.starts_with(u'/') && !path.starts_with(u"//");
  return EncodeSymbols(path, absolute ? AllowSlashes : AllowSlashes | AllowColon);
}

String ToUriForm(StringView text) {
  if (StartsWithNoCase(text, u"smb:") || StartsWithNoCase(text, u"nfs:")) {
    return EncodeSymbols(text, kAllowedInShare);
  }
  return HasScheme(text) ? String(text) : u"file:" + EncodePath(text);
}

String Authority(const UriComponents& uri) {
  String text = u"//";
  if (!uri.userInfo.empty()) text += EncodeSymbols(uri.userInfo, kAllowedInAuthority) + u'@';
  text += EncodeSymbols(uri.host, kAllowedInAuthority);
  if (uri.port) text += u':' + WidenToString(std::to_string(*uri.port));
  return text;
}

}  // namespace

UriComponents ParseUri(StringView text) {
  if (text.empty()) throw Error(kEmptyUri, EmptyUriKey);
  const std::string bytes = ConvertToUtf8(ToUriForm(text));
  return URIParser(bytes).Parse();
}

String UnparseUri(const UriComponents& uri) {
  if (uri.scheme.empty()) return {};
  const String& path = uri.path;
  String text = uri.scheme + u':';
  if (!uri.host.empty()) {
    text += Authority(uri);
    if (!path.empty() && !IsPathSeparator(path[0])) text += u'/';
  } else if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
    throw Error(kAmbiguousUriPath, AmbiguousUriPathKey, {{"string", path}});
  }
  text += EncodePath(path);
  if (!uri.query.empty()) text += u'?' + EncodeSymbols(uri.query, kAllowedInQuery);
  if (!uri.fragment.empty()) text += u'#' + EncodeSymbols(uri.fragment, kAllowedInQuery);
  return text;
}

Uri& Uri::operator=(Uri&& other) noexcept {
  if (this == &other) return *this;
  parts_ = std::exchange(other.parts_, {});
  modified_ = std::exchange(other.modified_, true);
  return *this;
}

String Uri::ToText() const {
  String text = UnparseUri(parts_);
  if (modified_ || text.empty()) ParseUri(text);
  return text;
}

}  // namespace Common
