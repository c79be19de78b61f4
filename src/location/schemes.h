// The schemes and fixed paths of backup locations.
#pragma once

#include "uri/uri.h"

namespace LocationManagement {

// A kind of place that a scheme and a path name together.
// Immutable, so any thread may read it.
struct Place {
  bool Matches(const Common::Uri& uri) const {
    return uri.GetScheme() == scheme && uri.GetPath() == path;
  }
  Common::String ToText() const { return Common::String(scheme).append(u":").append(path); }

  Common::StringView scheme;
  Common::StringView path{};  // Often left out: the scheme alone names the place.
};

// The virtual file system: the query of its URIs carries the real location.
inline constexpr Common::StringView kVirtualScheme = u"ovds";
inline constexpr Common::StringView kDeviceScheme = u"kelm";
inline constexpr Common::StringView kLocatorScheme = u"ozl";
inline constexpr Common::StringView kFileScheme = u"file";
inline constexpr Common::StringView kSmbScheme = u"smb";
inline constexpr Common::StringView kNfsScheme = u"nfs";
inline constexpr Common::StringView kSftpScheme = u"sftp";
inline constexpr Common::StringView kBspScheme = u"bsp";

inline constexpr Place kLocalPlace{kVirtualScheme, u"/local"};
inline constexpr Place kOnlinePlace{kVirtualScheme, u"/online"};
inline constexpr Place kRemovablePlace{kVirtualScheme, u"/removable"};
inline constexpr Place kTapePlace{kDeviceScheme, u"/tape"};
inline constexpr Place kOpticalDiscPlace{kDeviceScheme, u"/cd"};
inline constexpr Place kTavrelPlace{kDeviceScheme, u"/qpl"};  // The protected storage area.

}  // namespace LocationManagement
