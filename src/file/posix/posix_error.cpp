/*
 * Turns the errno of a failed system call into a File error. MakeFileError captures errno, lets
 * Interpret choose between the table and the caller's own code, attaches the paths and puts errno
 * back.
 */
#include "file/posix/posix_error.h"

#include <cerrno>

#include "file/errors.h"
#include "file/messages.h"

namespace File {
namespace {

struct Meaning {
  int errorNumber;
  Common::ErrorCode code;
  const Common::MessageKey* key;
};

constexpr Meaning kMeanings[] = {
    {EPERM, kAccessDenied, &AccessDeniedKey},
    {EACCES, kAccessDenied, &AccessDeniedKey},
    {ETXTBSY, kAccessDenied, &AccessDeniedKey},
    {ENOENT, kNotFound, &NotFoundKey},
    {ENOMEM, kOutOfResources, &OutOfResourcesKey},
    {EBUSY, kDeviceUnavailable, &DeviceUnavailableKey},
    {ENODEV, kDeviceUnavailable, &DeviceUnavailableKey},
    {ENOMEDIUM, kDeviceUnavailable, &DeviceUnavailableKey},
    {EEXIST, kAlreadyExists, &AlreadyExistsKey},
    {ENOSPC, kNoSpace, &NoSpaceKey},
    {EROFS, kReadOnlyFileSystem, &ReadOnlyFileSystemKey},
    {EOPNOTSUPP, kNotSupported, &NotSupportedKey},
};

// ENOENT turns any fallback into kNotFound. EACCES normally gives kAccessDenied, but with a
// fallback of kLockNotGranted that row is skipped and the fallback comes back.
Meaning Interpret(const Meaning& fallback) {
  for (const Meaning& meaning : kMeanings) {
    // The system refuses a lock that is held elsewhere with EACCES.
    const bool lockConflict = fallback.code == kLockNotGranted && meaning.code == kAccessDenied;
    if (meaning.errorNumber == fallback.errorNumber && !lockConflict) return meaning;
  }
  return fallback;
}

}  // namespace

Common::Error MakeFileError(Common::ErrorCode code, const Common::MessageKey& key,
                            const char* path1, const char* path2, Common::LineTag where) {
  // Must come first: building the error below may change errno, which is why the number is kept
  // here and restored at the end.
  const Meaning meaning = Interpret({errno, code, &key});
  Common::Error error;
  if (path1 == nullptr) {
    error = {meaning.code, *meaning.key, where};
  } else if (path2 == nullptr) {
    error = {meaning.code, *meaning.key, {{"path", path1}}, where};
  } else {
    error = {meaning.code, *meaning.key, {{"path1", path1}, {"path2", path2}}, where};
  }
  // The original number is kept as the cause, even where several share one code.
  error.AddPosixError(meaning.errorNumber);
  errno = meaning.errorNumber;
  return error;
}

}  // namespace File
