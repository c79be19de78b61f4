#include "location/storage_location.h"

#include <algorithm>
#include <optional>

#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "common/text/unicode.h"
#include "common/text/utf8.h"
#include "location/name_parser.h"
#include "location/online_uri.h"
#include "location/schemes.h"
#include "location/volume_uri.h"
#include "uri/utils.h"

namespace LocationManagement {
namespace {

using Common::String;
using Common::StringView;
using Common::Uri;

constexpr StringView kTapePrefixes[] = {u"kelm:/tape", u"ovds:/tape", u"kelm:///tape"};

// The first row that matches decides; an empty path matches any.
constexpr std::pair<Place, LocationKind> kKinds[] = {
    {{kBspScheme}, LocationKind::Bsp},
    {{kSftpScheme}, LocationKind::Sftp},
    {{kSmbScheme}, LocationKind::NetworkShare},
    {{kNfsScheme}, LocationKind::Nfs},
    {{u"fd0"}, LocationKind::Removable},
    {{u"fd1"}, LocationKind::Removable},
    {kTavrelPlace, LocationKind::Tavrel},
    {kTapePlace, LocationKind::Tape},
    {kOpticalDiscPlace, LocationKind::OpticalDisc},
    {kLocalPlace, LocationKind::Local},
    {kOnlinePlace, LocationKind::Online},
    {kRemovablePlace, LocationKind::Removable},
    {{kVirtualScheme, u"/sftp"}, LocationKind::Sftp},
    {{kVirtualScheme, u"/smb"}, LocationKind::NetworkShare},
    {{kDeviceScheme}, LocationKind::Undetermined},
    {{kVirtualScheme}, LocationKind::Undetermined},
    {{kLocatorScheme}, LocationKind::Undetermined},
};

bool IsFileOnHost(const Uri& uri) {
  return uri.GetScheme() == kFileScheme && !uri.GetHost().empty();
}

String FileUriToPath(StringView text) {
  constexpr StringView kPrefix = u"file:";
  if (!text.starts_with(kPrefix)) return String(text);
  const Uri uri(text);
  return IsFileOnHost(uri) ? u"\\\\" + uri.GetHost() + uri.GetPath()
                           : Common::DecodeEscapedString(text.substr(kPrefix.size()));
}

String WithForwardSlashes(String text) {
  std::ranges::replace(text, u'\\', u'/');
  return text;
}

// Everything before the path, or the whole text when it has no "//".
String LowerCaseAuthority(StringView text) {
  const std::size_t slashes = text.find(u"//");
  const StringView front =
      text.substr(0, slashes == StringView::npos ? slashes : text.find(u'/', slashes + 2));
  String lowered(front);
  Common::ToLower(lowered);
  return lowered.append(text.substr(front.size()));
}

void StripArchiveFileName(String& text) {
  if (Backup::Impl::IsArchiveFileName(text)) {
    text.erase(text.find_last_of(Common::kPathSeparators) + 1);
  }
}

void EnsureTrailingSlash(String& text) {
  if (!text.empty() && !text.ends_with(u'/')) text += u'/';
}

// Nothing for a location that is no folder.
std::optional<String> FolderText(StringView location, bool lowerCaseAuthority) {
  const String text = InnerLocationText(location);
  const Uri inner(text);
  const String& scheme = inner.GetScheme();
  const auto share = [&](const String& path) {
    return lowerCaseAuthority ? LowerCaseAuthority(path) : path;
  };

  if (kLocalPlace.Matches(Uri(location))) return WithForwardSlashes(FileUriToPath(text));
  if (IsFileOnHost(inner)) return share(WithForwardSlashes(FileUriToPath(text)));
  if (scheme == kSmbScheme) {
    return share(
        WithForwardSlashes(text.starts_with(u"smb:/") ? text.substr(scheme.size() + 1) : text));
  }
  if (scheme == kNfsScheme) return share(text);
  if (scheme == kSftpScheme || scheme == kBspScheme) return LowerCaseAuthority(text);
  return std::nullopt;
}

String AsFolder(String text) {
  StripArchiveFileName(text);
  EnsureTrailingSlash(text);
  return text;
}

}  // namespace

bool IsTapeLocation(StringView location) {
  return std::ranges::any_of(kTapePrefixes,
                             [&](StringView prefix) { return location.starts_with(prefix); });
}

LocationKind AnalyzeScheme(StringView location) {
  if (IsTapeLocation(location)) return LocationKind::Tape;
  const Uri uri(location);
  if (IsFileOnHost(uri)) return LocationKind::NetworkShare;
  if (kLocalPlace.Matches(uri) && Uri(uri.GetQuery()).GetPath() == kTavrelPlace.path) {
    return LocationKind::Tavrel;
  }

  for (const auto& [place, kind] : kKinds) {
    if (place.path.empty() ? uri.GetScheme() != place.scheme : !place.Matches(uri)) continue;
    if (kind == LocationKind::Undetermined) {
      ZQM_LOG_VERBOSE("Failed to deduce kind for uri '%s'",
                      Common::ConvertToUtf8(location).c_str());
    }
    return kind;
  }
  return LocationKind::Local;
}

String GetTavrelLocationUri() { return kTavrelPlace.ToText(); }

String InnerLocationText(StringView location) {
  const Uri uri(location);
  return uri.GetScheme() == kVirtualScheme ? uri.GetQuery() : String(location);
}

String StorageUriNormalizer::NormalizeOnlineUri(const Uri& uri) const {
  const OnlineProviderKind kind = GetOnlineProviderKind(uri);
  if (kind != OnlineProviderKind::None && kind != OnlineProviderKind::Brenvik) {
    return NormalizeOnlineUriText(uri.ToText());
  }
  if (HasOnlineQueryParameter(uri, kComputerKey)) return ExtractBoxUri(uri).ToText();
  if (HasOnlineQueryParameter(uri, kAccountKey)) return ExtractAccountUri(uri).ToText();
  return uri.ToText();
}

String StorageUriNormalizer::NormalizeRemovableUri(const Uri& uri) const {
  return Backup::Utils::CreateVolumeNameParser(uri.ToText()).GetVolumeLocation();
}

String NormalizeLocationUri(const StorageUriNormalizer& normalizer, StringView location,
                            bool lowerCaseAuthority) {
  if (location.empty() || IsTapeLocation(location)) return String(location);
  const Uri uri(location);
  if (uri.GetScheme() == kFileScheme && uri.GetHost().empty()) {
    return AsFolder(WithForwardSlashes(FileUriToPath(location)));
  }
  switch (AnalyzeScheme(location)) {
    case LocationKind::Online:
      return normalizer.NormalizeOnlineUri(uri);
    case LocationKind::Tavrel:
      return GetTavrelLocationUri();
    case LocationKind::Removable:
      return normalizer.NormalizeRemovableUri(uri);
    default:
      const std::optional<String> folder = FolderText(location, lowerCaseAuthority);
      return folder ? AsFolder(*folder) : String(location);
  }
}

}  // namespace LocationManagement
