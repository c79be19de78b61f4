// The control requests that a posix_dir serves.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/vfs.h>

#include <cerrno>

#include "common/text/utf8.h"
#include "file/backup/backup.h"
#include "file/backup/restore.h"
#include "file/control.h"
#include "file/errors.h"
#include "file/file_system_name.h"
#include "file/messages.h"
#include "file/posix/posix_dir.h"
#include "file/posix/posix_error.h"
#include "file/posix/posix_types.h"

namespace File {

// Picks the handler by the request's code. The results of backup and restore are stored even when
// they are successes, so they replace an error stored earlier.
void posix_dir::IOCTL(control_request& request) {
  switch (request.code) {
    case SetEntryTimesRequest::kCode:
      return SetEntryTimes(request.As<SetEntryTimesRequest>());
    case BackupRequest::kCode:
      return SetError(PosixBackupFile(*this, request.As<BackupRequest>()));
    case RestoreRequest::kCode:
      return SetError(PosixRestoreFile(*this, GetFullPath(), request.As<RestoreRequest>()));
    case FileSystemTypeRequest::kCode:
      return GetFileSystemType(request.As<FileSystemTypeRequest>());
    case DeviceRequest::kCode:
      return GetDevice(request.As<DeviceRequest>());
    default:
      return rio_dir::IOCTL(request);
  }
}

void posix_dir::SetEntryTimes(const SetEntryTimesRequest& request) {
  const auto path = GetPathUnlessLink(request.name);
  // utimes follows links and would change the target's times, which is why the path comes from
  // GetPathUnlessLink.
  if (path && utimes(path->c_str(), ToTimevals(request.times).data()) != 0) {
    SetError({kWriteFailed, WriteFailedKey});
  }
}

void posix_dir::GetFileSystemType(FileSystemTypeRequest& request) {
  const std::string path = GetPrefix();
  struct statfs status {};
  if (statfs(path.c_str(), &status) != 0) {
    return SetError(MakeFileError(kNotSupported, NotSupportedKey, path.c_str()));
  }
  // The cast keeps the low 32 bits, so a type that was sign-extended in a wider field, such as
  // 0xFF534D42, still matches the table.
  request.name =
      Common::WidenToString(Common::GetFileSystemName(static_cast<std::uint32_t>(status.f_type)));
  // Not by the locale's rules: in Turkish the capital of 'i' is another letter.
  for (char16_t& c : request.name) {
    if (c >= u'a' && c <= u'z') c -= u'a' - u'A';
  }
}

void posix_dir::GetDevice(DeviceRequest& request) {
  std::string path = GetPrefix();
  struct stat status {};
  // A directory that does not exist yet is answered for by its nearest existing ancestor. Other
  // failures of stat end the search.
  while (stat(path.c_str(), &status) != 0) {
    if ((errno != ENOENT && errno != ENOTDIR) || path.size() < 3) return SetError(NotSupported());
    // Drops the last element and keeps the slash before it: "/a/b/" becomes "/a/", then "/". The
    // size test above ends the climb at the root and keeps the subtraction from wrapping.
    path.resize(path.rfind('/', path.size() - 3) + 1);
  }
  request.path = GetFullPath();
  request.deviceMajor = major(status.st_dev);
  request.deviceMinor = minor(status.st_dev);
  SetError({});
}

}  // namespace File
