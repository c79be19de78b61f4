/*
 * Takes a location text apart into storage part, locator and volume name, and joins such parts
 * again. SplitLocator cuts at the last '#', ParseArchiveLocator breaks the locator into path
 * elements and query, and MakeArchiveUri carries the first two identifiers over into a new
 * locator. GetArchiveName prefers the name stored in the locator and falls back on
 * DeriveArchiveName, which picks a file name by the kind of location and hands it to a name
 * parser. Nothing is kept between calls.
 */
#include "location/archive_uri.h"

#include <algorithm>

#include "common/diagnostics/trace.h"
#include "common/text/strings.h"
#include "common/text/wide_forms.h"
#include "location/errors.h"
#include "location/messages.h"
#include "location/name_parser.h"
#include "location/online_uri.h"
#include "location/schemes.h"
#include "location/storage_location.h"
#include "location/volume_uri.h"

namespace LocationManagement {
namespace {

using Common::String;
using Common::StringView;
using Common::Uri;

// The slash belongs to the prefix, so what follows starts directly with the first identifier.
constexpr StringView kLocatorPrefix = u"ozl:/";
constexpr StringView kArchiveNameKey = u"archive_name";
constexpr std::size_t kLocatorIds = 4;

Common::Error NoArchiveName(StringView location, Common::LineTag where = Common::LineTag::Here()) {
  return Common::Error(kNoArchiveName,
                       Common::FormatMessage(NoArchiveNameKey, Common::HidePassword(location)),
                       where);
}

// An absent element arrives here as empty text and leaves as the null GUID, so a new locator has
// four identifiers whatever the old one held.
String GuidText(StringView text) {
  return Common::GuidToWideString(Common::ParseGuidOrNull(Common::ConvertToUtf8(text)));
}

String StoragePart(StringView location) {
  String storage(location);
  String locator;
  SplitLocator(location, storage, locator);
  return storage;
}

// Cuts at no more than four slashes: "1/2/3/4/5/6" gives 1, 2, 3, 4 and "5/6". An empty part
// between slashes is kept, so that later elements keep their numbers; an empty rest adds nothing.
std::vector<String> SplitElements(StringView path) {
  std::vector<String> elements;
  for (std::size_t end;
       elements.size() < kLocatorIds && (end = path.find(u'/')) != StringView::npos;) {
    elements.emplace_back(path.substr(0, end));
    path.remove_prefix(end + 1);
  }
  if (!path.empty()) elements.emplace_back(path);
  return elements;
}

String RemovableVolumeName(StringView location) {
  return Backup::Utils::CreateVolumeNameParser(location).GetVolumeFileName();
}

// Empty when none can be derived.
String DeriveArchiveName(StringView location) {
  const auto parser = Backup::Impl::CreateFolderNameParser();
  switch (AnalyzeScheme(location)) {
    case LocationKind::Tape:
    case LocationKind::Bsp:
      return {};
    case LocationKind::Tavrel: {
      const String fragment = Uri(location).GetFragment();
      // A fragment that is itself a locator holds no file name, so no name is derived from it.
      return fragment.starts_with(kLocatorPrefix) ? String() : parser->Parse(fragment);
    }
    case LocationKind::Removable:
      return parser->Parse(RemovableVolumeName(location));
    case LocationKind::Online:
      return Backup::Impl::CreateOnlineNameParser()->Parse(GetOnlineStream(location));
    default:
      // The locator has to go first, because GetVolumeName looks for an archive extension at the
      // very end of the text.
      return parser->Parse(GetVolumeNameNoThrow(StoragePart(location)));
  }
}

}  // namespace

bool SplitLocator(StringView text, String& storage, String& locator) {
  // Searching from the right leaves an earlier fragment in the storage part: "a#b#ozl:/1/2/3/4"
  // splits into "a#b" and "ozl:/1/2/3/4".
  const std::size_t mark = text.rfind(u'#');
  if (mark == StringView::npos || mark == 0 || !text.substr(mark + 1).starts_with(kLocatorPrefix)) {
    return false;
  }
  locator = text.substr(mark + 1);
  storage = text.substr(0, mark);
  return true;
}

ArchiveLocator ParseArchiveLocator(StringView text) {
  if (!text.starts_with(kLocatorPrefix)) return {};
  text.remove_prefix(kLocatorPrefix.size());
  const std::size_t question = text.find(u'?');
  if (question == StringView::npos) return {SplitElements(text.substr(0, text.find(u'#'))), {}};

  ArchiveLocator locator{SplitElements(text.substr(0, question)), {}};
  const StringView query = text.substr(question + 1);
  // A query that cannot be decoded or parsed is only traced, so the elements read before it still
  // reach the caller.
  try {
    Common::ParseQueryString(Common::DecodeEscapedString(query.substr(0, query.find(u'#'))),
                             locator.Query);
  } catch (const Common::Error& error) {
    Common::Trace(Common::kLogVerbose, error);
  }
  return locator;
}

StorageUriAndHelper GetStorageUriAndHelper(StringView location) {
  if (IsTapeLocation(location)) throw Common::Error(kInternalError, "Internal Error.");
  String storage(location);
  String locator;
  SplitLocator(location, storage, locator);
  return {std::move(storage), ParseArchiveLocator(locator)};
}

String GetLocatorElement(const ArchiveLocator& locator, std::uint32_t number) {
  return number >= 1 && number <= locator.Elements.size() ? locator.Elements[number - 1] : String();
}

String GetLocatorArchiveName(StringView location) {
  String storage;
  String locator(location);
  if (Uri(location).GetScheme() != kLocatorScheme) SplitLocator(location, storage, locator);
  return Common::GetQueryValue(Common::ParseQueryString(Uri(locator).GetQuery()), kArchiveNameKey);
}

String MakeArchiveLocator(StringView first, StringView second, StringView third, StringView fourth,
                          StringView archiveName) {
  Uri locator(kLocatorPrefix);
  locator.SetPath(Common::FormatMessage(u"/{0}/{1}/{2}/{3}", first, second, third, fourth));
  if (!archiveName.empty()) {
    locator.SetQuery(Common::MakeQueryString({{String(kArchiveNameKey), String(archiveName)}}));
  }
  return locator.ToText();
}

String MakeArchiveUri(StringView location, StringView thirdId, StringView fourthId,
                      StringView archiveName) {
  // Tape must be handled first, since GetStorageUriAndHelper throws for it. Only the head of the
  // old volume URI survives; the identifiers go in without GuidText, and the archive name is not
  // used.
  if (IsTapeLocation(location)) {
    return Backup::Utils::MakeTapeVolumeUri(
               {.Head = Backup::Utils::ParseTapeVolumeUri(Uri(location)).Head,
                .FirstId = String(thirdId),
                .SecondId = String(fourthId)})
        .ToText();
  }
  const auto [storage, own] = GetStorageUriAndHelper(location);
  const String locator =
      MakeArchiveLocator(GuidText(GetLocatorElement(own, 1)), GuidText(GetLocatorElement(own, 2)),
                         GuidText(thirdId), GuidText(fourthId), archiveName);
  return NormalizeLocationUri(StorageUriNormalizer(), storage, /*lowerCaseAuthority=*/false) +
         u'#' + locator;
}

String GetVolumeName(StringView location) {
  const LocationKind kind = AnalyzeScheme(location);
  if (kind == LocationKind::Tape || kind == LocationKind::Bsp) throw NoArchiveName(location);
  if (kind == LocationKind::Removable) return RemovableVolumeName(location);

  String name;
  if (kind == LocationKind::Tavrel) name = Uri(location).GetFragment();
  if (kind == LocationKind::Online) name = GetOnlineStream(location);
  // An empty fragment or stream falls through to the path below.
  if (!name.empty()) return name;

  if (!Backup::Impl::IsArchiveFileName(location)) throw NoArchiveName(location);
  const String path = Uri(InnerLocationText(location)).GetPath();
  // Without a separator the search gives npos, and adding 1 wraps to 0, so the whole path is the
  // name.
  return path.substr(path.find_last_of(Common::kPathSeparators) + 1);
}

String GetArchiveName(StringView location) {
  String name = GetLocatorArchiveName(location);
  if (name.empty()) name = DeriveArchiveName(location);
  if (name.empty()) throw NoArchiveName(location);
  return name;
}

String GetVolumeNameNoThrow(StringView location) {
  try {
    return GetVolumeName(location);
  } catch (const Common::Error&) {
    return {};
  }
}

}  // namespace LocationManagement
