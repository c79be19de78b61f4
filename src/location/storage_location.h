// What kind of place a backup location is, and its canonical text.
#pragma once

#include <cstdint>

#include "uri/uri.h"

namespace LocationManagement {

enum class LocationKind : std::uint32_t {
  Undetermined = 0,
  Local = 1,
  NetworkShare = 2,
  Sftp = 4,
  OpticalDisc = 5,
  Tape = 6,
  Bsp = 7,
  Tavrel = 8,  // The protected storage area.
  Removable = 9,
  Online = 10,
  Nfs = 11,
};

// By the prefix alone; never throws.
bool IsTapeLocation(Common::StringView location);

// Passes on the errors of parsing.
LocationKind AnalyzeScheme(Common::StringView location);

Common::String GetTavrelLocationUri();

// The query of a URI of the virtual file system; any other location itself.
Common::String InnerLocationText(Common::StringView location);

// Supplies the canonical forms that are not folders.
// Keeps no state, so the default answers may be given on any thread.
class StorageUriNormalizer {
 public:
  virtual ~StorageUriNormalizer() = default;

  virtual Common::String NormalizeOnlineUri(const Common::Uri& uri) const;
  virtual Common::String NormalizeRemovableUri(const Common::Uri& uri) const;
};

// The text by which the service's managers compare locations. A folder gets forward slashes and a
// last '/', and loses "file:", "smb:" and the name of an archive file. The authority of an SFTP or
// BSP location is always lower-cased, that of a share on request. Passes on the errors of parsing
// and those of location/online_uri.h.
Common::String NormalizeLocationUri(const StorageUriNormalizer& normalizer,
                                    Common::StringView location, bool lowerCaseAuthority);

}  // namespace LocationManagement
