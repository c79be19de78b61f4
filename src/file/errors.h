#pragma once

#include "common/error/error_code.h"

namespace File {

// Stored in file objects.
inline constexpr Common::ErrorCode kReadFailed{Common::Facility::File, 0x0001};
inline constexpr Common::ErrorCode kNoMoreData{Common::Facility::File, 0x0002};
inline constexpr Common::ErrorCode kWriteFailed{Common::Facility::File, 0x0003};
inline constexpr Common::ErrorCode kNoSpace{Common::Facility::File, 0x0004};
inline constexpr Common::ErrorCode kSeekFailed{Common::Facility::File, 0x0005};
inline constexpr Common::ErrorCode kOutOfResources{Common::Facility::File, 0x0006};
inline constexpr Common::ErrorCode kOpenFailed{Common::Facility::File, 0x0007};
inline constexpr Common::ErrorCode kRemoveFailed{Common::Facility::File, 0x0008};
inline constexpr Common::ErrorCode kRenameFailed{Common::Facility::File, 0x0009};
inline constexpr Common::ErrorCode kCreateFailed{Common::Facility::File, 0x000A};
inline constexpr Common::ErrorCode kDeviceUnavailable{Common::Facility::File, 0x000B};
inline constexpr Common::ErrorCode kReadOnlyFileSystem{Common::Facility::File, 0x000C};
inline constexpr Common::ErrorCode kMalformedStream{Common::Facility::File, 0x000D};
inline constexpr Common::ErrorCode kNotSupported{Common::Facility::File, 0x000E};
inline constexpr Common::ErrorCode kCancelled{Common::Facility::File, 0x000F};
inline constexpr Common::ErrorCode kNotFound{Common::Facility::File, 0x0011};
inline constexpr Common::ErrorCode kAlreadyExists{Common::Facility::File, 0x0013};
inline constexpr Common::ErrorCode kAccessDenied{Common::Facility::File, 0x0014};
inline constexpr Common::ErrorCode kLockNotGranted{Common::Facility::File, 0x0017};
inline constexpr Common::ErrorCode kBackupFailed{Common::Facility::File, 0x0019};
inline constexpr Common::ErrorCode kRestoreFailed{Common::Facility::File, 0x001A};
inline constexpr Common::ErrorCode kSecurityNotSet{Common::Facility::File, 0x0023};
// Other implementations' ways to say that a path is absent. Nothing here raises them.
inline constexpr Common::ErrorCode kPathMissing{Common::Facility::File, 0x002D};
inline constexpr Common::ErrorCode kEntryMissing{Common::Facility::File, 0x0030};

// Thrown by the functions that take a whole path, which is in the UTF-16 field "path".
inline constexpr Common::ErrorCode kStatFailed{Common::Facility::FileIo, 0x0002};
inline constexpr Common::ErrorCode kDirectoryCheckFailed{Common::Facility::FileIo, 0x0003};
inline constexpr Common::ErrorCode kEnumerationFailed{Common::Facility::FileIo, 0x0005};
inline constexpr Common::ErrorCode kFileNotCreated{Common::Facility::FileIo, 0x000A};
inline constexpr Common::ErrorCode kFileNotOpened{Common::Facility::FileIo, 0x000B};
inline constexpr Common::ErrorCode kFileSizeUnknown{Common::Facility::FileIo, 0x0010};
inline constexpr Common::ErrorCode kFileTooLarge{Common::Facility::FileIo, 0x0011};
inline constexpr Common::ErrorCode kFileNotRead{Common::Facility::FileIo, 0x0012};
inline constexpr Common::ErrorCode kFileNotWritten{Common::Facility::FileIo, 0x0013};
inline constexpr Common::ErrorCode kFileNotDeleted{Common::Facility::FileIo, 0x0014};

}  // namespace File
