// How a posix_dir opens files.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

#include "common/system/made_entry.h"
#include "file/errors.h"
#include "file/messages.h"
#include "file/posix/posix_dir.h"
#include "file/posix/posix_error.h"
#include "file/posix/posix_file.h"
#include "platform/linux_support.h"

namespace File {

using Common::Error;
using Common::StringView;

namespace {

constexpr std::uint32_t kDefaultFileMode = 0644;

// So that a write past the file-size limit comes short instead of ending the process.
void IgnoreFileSizeSignal() {
  // The disposition belongs to the whole process, so it is set once, before the first file is
  // opened for writing. The write then fails with EFBIG instead of raising a deadly signal.
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

// LinuxExOpen, but a file that it makes is made by the one maker, with `mode` less the umask: it
// takes nothing from the folder's default ACL. A file that is there is opened as it is.
int OpenOrMake(const std::string& path, int flags, mode_t mode) {
  if ((flags & O_CREAT) == 0) return LinuxExOpen(path.c_str(), flags, mode);
  // Tries the existing file first; only ENOENT leads on to making one. O_TRUNC, if given, stays in
  // the flags and empties the file that is found.
  if ((flags & O_EXCL) == 0) {
    const int existing = LinuxExOpen(path.c_str(), flags & ~O_CREAT, 0);
    if (existing >= 0 || errno != ENOENT) return existing;
  }
  const int made = Common::MakeEntry(path, mode & ~Common::CurrentUmask(), [&](mode_t owners) {
    // O_EXCL ensures that the file opened here is one made by this call, so the maker never
    // adjusts the rights of somebody else's file.
    return LinuxExOpen(path.c_str(), flags | O_EXCL, owners);
  });
  // Another process made it meanwhile.
  if (made < 0 && errno == EEXIST && (flags & O_EXCL) == 0) {
    return LinuxExOpen(path.c_str(), flags & ~O_CREAT, 0);
  }
  return made;
}

}  // namespace

// Opens the descriptor, marks it close-on-exec, locks it and only then cuts the file. A failure at
// any step is stored in the directory and gives null.
std::unique_ptr<rio_file> posix_dir::Open(const std::string& path, int flags, bool manualLock,
                                          std::uint32_t mode) {
  const auto fail = [this](Error error) {
    SetError(std::move(error));
    return nullptr;
  };
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  if (writing) IgnoreFileSizeSignal();
  // A file that someone else has locked must keep its contents.
  const bool truncateWhenLocked = !manualLock && (flags & O_TRUNC) != 0;
  if (truncateWhenLocked) flags &= ~O_TRUNC;

  const int descriptor = OpenOrMake(path, flags | O_CLOEXEC, mode);
  if (descriptor < 0) return fail(MakeFileError(kOpenFailed, OpenFailedKey, path.c_str()));
  // From here on the object owns the descriptor, so the early returns below close it.
  auto file = std::make_unique<posix_file>(descriptor, manualLock);
  // The service's library is not bound to pass O_CLOEXEC on.
  if (fcntl(descriptor, F_SETFD, FD_CLOEXEC) != 0) {
    return fail(MakeFileError(kOpenFailed, OpenFailedKey, path.c_str()));
  }
  if (!manualLock) {
    // Readers take a shared lock and can hold the file together; a writer needs it alone. The
    // range from 0 with length 0 covers the whole file, including what is appended later.
    const Error error = DoLockFileHandle(descriptor, writing ? F_WRLCK : F_RDLCK, false, 0, 0);
    // A refused lock is kAccessDenied, not kOpenFailed, so callers can tell a file in use from one
    // that did not open.
    if (error.IsFailure()) return fail(Error(kAccessDenied, AccessDeniedKey).WithReason(error));
  }
  if (truncateWhenLocked) file->Truncate(0);
  if (file->Bad()) {
    return fail(
        MakeFileError(kOpenFailed, OpenFailedKey, path.c_str()).WithReason(file->TakeError()));
  }
  return file;
}

std::unique_ptr<rio_file> posix_dir::OpenExisting(const entry_ref& entry, int flags,
                                                  bool manualLock) {
  const auto path = GetPath(entry, kOpenFailed);
  // The mode is 0 because these flags never include O_CREAT, and without it no mode is used.
  return path ? Open(*path, flags, manualLock, 0) : nullptr;
}

std::unique_ptr<rio_file> posix_dir::OpenCreating(StringView name, int flags, bool manualLock,
                                                  const access_rights* access) {
  const auto path = GetPath(name, kOpenFailed);
  if (!path) return nullptr;
  auto file = Open(*path, O_RDWR | O_CREAT | flags, manualLock,
                   access != nullptr ? access->permissions : kDefaultFileMode);
  // Only a failure to open is turned into kCreateFailed, with the old error as its reason. The
  // kAccessDenied of a refused lock passes unchanged.
  if (GetError().GetCode() == kOpenFailed) {
    SetError(Error(kCreateFailed, CreateFailedKey).WithReason(GetError()));
  }
  return file;
}

std::unique_ptr<ri_file> posix_dir::OpenRead(const entry_ref& entry, bool manualLock) {
  return OpenExisting(entry, O_RDONLY, manualLock);
}

std::unique_ptr<ro_file> posix_dir::OpenWrite(const entry_ref& entry, bool manualLock) {
  return OpenExisting(entry, O_WRONLY, manualLock);
}

std::unique_ptr<rio_file> posix_dir::OpenReadWrite(const entry_ref& entry, bool manualLock) {
  return OpenExisting(entry, O_RDWR, manualLock);
}

std::unique_ptr<rio_file> posix_dir::OpenOrCreate(StringView name, bool manualLock,
                                                  const access_rights* access) {
  // No extra flags, so an existing file keeps its contents; NewFile passes O_TRUNC to empty it.
  return OpenCreating(name, 0, manualLock, access);
}

rio_file* posix_dir::NewFile(StringView name, bool manualLock, const access_rights* access) {
  // Ownership passes to the caller with the raw pointer, which is null after a failure.
  return OpenCreating(name, O_TRUNC, manualLock, access).release();
}

bool posix_dir::IsFileAt(StringView name, const file_object& file) {
  const auto path = GetPath(name, kOpenFailed);
  const auto* const posix = dynamic_cast<const posix_file*>(&file);
  if (!path || posix == nullptr) return false;
  struct stat opened {};
  struct stat named {};
  if (fstat(posix->GetDescriptor(), &opened) != 0 || stat(path->c_str(), &named) != 0) {
    // The name may have been removed or replaced since the file was opened. ENOENT is therefore a
    // plain "no", and other failures are stored.
    if (errno != ENOENT) SetError(MakeFileError(kReadFailed, ReadFailedKey, path->c_str()));
    return false;
  }
  // Device and inode together identify a file, so another hard link to it, or a symbolic link that
  // leads to it, counts as the same file.
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace File
