// URIs that name one volume file. All functions pass on the errors of parsing and decoding.
#pragma once

#include "uri/uri.h"

namespace Backup::Utils {

// A volume URI split by the rules of its kind of storage. Name and location are both empty for a
// text that holds no folder. Immutable once made, so any thread may read it.
class VolumeNameParser {
 public:
  VolumeNameParser(Common::String fullUri, Common::String location, Common::String fileName)
      : fullUri_(std::move(fullUri)),
        location_(std::move(location)),
        fileName_(std::move(fileName)) {}

  const Common::String& GetVolumeFileName() const { return fileName_; }
  const Common::String& GetVolumeLocation() const { return location_; }
  // The text as it was given; for online storage its canonical form.
  const Common::String& GetFullVolumeUri() const { return fullUri_; }

 private:
  Common::String fullUri_;
  Common::String location_;
  Common::String fileName_;
};

VolumeNameParser CreateVolumeNameParser(Common::StringView text);
void SplitVolumeUri(Common::StringView text, Common::String& location, Common::String& volumeName);

bool IsRemovableLocation(Common::StringView text);

// "kelm:/tape?<Head><Middle><FirstId>/<SecondId>#<Fragment>"; the identifiers have 36 characters.
struct TapeVolumeRecord {
  Common::String Head;
  Common::String Middle;  // With its separators.
  Common::String FirstId;
  Common::String Fragment;
  Common::String SecondId;
};

// Upper-cases the fragment, and a query that has no separator.
TapeVolumeRecord ParseTapeVolumeUri(const Common::Uri& uri);
// Without a FirstId, SecondId and Fragment are left out too.
Common::Uri MakeTapeVolumeUri(const TapeVolumeRecord& record);

}  // namespace Backup::Utils
