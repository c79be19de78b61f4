// URIs that name one backup of one archive:
//
//   <storage location>#ozl:/<id>/<id>/<id>/<id>?archive_name=<name>
//
// Unless they say otherwise, the functions pass on the errors of parsing and decoding.
#pragma once

#include <cstdint>
#include <vector>

#include "uri/utils.h"

namespace LocationManagement {

struct ArchiveLocator {
  std::vector<Common::String> Elements;  // A fifth one holds the rest of the path.
  Common::QueryMap Query;
};

struct StorageUriAndHelper {
  Common::String StorageUri;
  ArchiveLocator Locator;
};

// False, with the outputs untouched, unless a locator follows the last '#'.
bool SplitLocator(Common::StringView text, Common::String& storage, Common::String& locator);

// Never throws: it gives what it could read.
ArchiveLocator ParseArchiveLocator(Common::StringView text);

// Throws kInternalError for a tape location.
StorageUriAndHelper GetStorageUriAndHelper(Common::StringView location);

// `number` counts from 1. Empty when there is no such element.
Common::String GetLocatorElement(const ArchiveLocator& locator, std::uint32_t number);

// Empty when the location has no locator or that has no name.
Common::String GetLocatorArchiveName(Common::StringView location);

Common::String MakeArchiveLocator(Common::StringView first, Common::StringView second,
                                  Common::StringView third, Common::StringView fourth,
                                  Common::StringView archiveName);

// The normalised location with a locator that keeps the first two identifiers of the location's
// own. An identifier that is no GUID becomes the null GUID. A tape location gives a tape volume
// URI.
Common::String MakeArchiveUri(Common::StringView location, Common::StringView thirdId,
                              Common::StringView fourthId, Common::StringView archiveName);

// The volume file that the location points to, and its archive. Both throw kNoArchiveName.
Common::String GetVolumeName(Common::StringView location);
Common::String GetArchiveName(Common::StringView location);

// Empty where GetVolumeName throws.
Common::String GetVolumeNameNoThrow(Common::StringView location);

}  // namespace LocationManagement
