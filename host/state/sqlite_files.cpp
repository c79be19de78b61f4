#include "host/state/sqlite_files.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <sqlite3.h>

#include "common/system/file_descriptor.h"
#include "host/state/file_calls.h"

namespace Host {
namespace {

constexpr char kName[] = "zqm-host-state";

sqlite3_vfs* Base() {
  static sqlite3_vfs* const base = sqlite3_vfs_find(nullptr);
  return base;
}

// The file of the system's file system lies right after this one.
struct File {
  sqlite3_file shown;
  const char* path;  // SQLite keeps the name for as long as the file is open.

  sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  static File& Of(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
};

int Forward(sqlite3_file* file, auto method, auto... arguments) {
  sqlite3_file* real = File::Of(file).Real();
  return (real->pMethods->*method)(real, arguments...);
}

// The code with which SQLite's own file system reports the errno of that call.
int Fault(FileCall call, sqlite3_file* file, int otherwise) {
  const char* path = File::Of(file).path;
  const int fault = InjectedFault(call, path != nullptr ? path : "");
  if (fault == 0) return SQLITE_OK;
  return fault == ENOSPC && call == FileCall::kWrite ? SQLITE_FULL : otherwise;
}

// SQLite makes the files beside the state file itself, the shared memory among them; the one maker
// makes what is missing first, so that what SQLite then opens is the user's alone, with no ACL.
bool MakeIfMissing(const std::string& path) {
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
  return Common::FileDescriptor(MakeFile(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC)) || errno == EEXIST;
}

int Close(sqlite3_file* file) {
  const int result = Forward(file, &sqlite3_io_methods::xClose);
  file->pMethods = nullptr;
  return result;
}
int Read(sqlite3_file* file, void* data, int size, sqlite3_int64 offset) {
  return Forward(file, &sqlite3_io_methods::xRead, data, size, offset);
}
int Write(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset) {
  const int fault = Fault(FileCall::kWrite, file, SQLITE_IOERR_WRITE);
  return fault != SQLITE_OK ? fault
                            : Forward(file, &sqlite3_io_methods::xWrite, data, size, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  const int fault = Fault(FileCall::kWrite, file, SQLITE_IOERR_TRUNCATE);
  return fault != SQLITE_OK ? fault : Forward(file, &sqlite3_io_methods::xTruncate, size);
}
int Sync(sqlite3_file* file, int flags) {
  const int fault = Fault(FileCall::kSync, file, SQLITE_IOERR_FSYNC);
  return fault != SQLITE_OK ? fault : Forward(file, &sqlite3_io_methods::xSync, flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  return Forward(file, &sqlite3_io_methods::xFileSize, size);
}
int Lock(sqlite3_file* file, int level) { return Forward(file, &sqlite3_io_methods::xLock, level); }
int Unlock(sqlite3_file* file, int level) {
  return Forward(file, &sqlite3_io_methods::xUnlock, level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
  return Forward(file, &sqlite3_io_methods::xCheckReservedLock, out);
}
int FileControl(sqlite3_file* file, int operation, void* argument) {
  return Forward(file, &sqlite3_io_methods::xFileControl, operation, argument);
}
int SectorSize(sqlite3_file* file) { return Forward(file, &sqlite3_io_methods::xSectorSize); }
int DeviceCharacteristics(sqlite3_file* file) {
  return Forward(file, &sqlite3_io_methods::xDeviceCharacteristics);
}
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  const char* path = File::Of(file).path;
  if (path != nullptr && !MakeIfMissing(std::string(path) + "-shm")) return SQLITE_IOERR_SHMOPEN;
  const int fault = Fault(FileCall::kMap, file, SQLITE_IOERR_SHMMAP);
  return fault != SQLITE_OK
             ? fault
             : Forward(file, &sqlite3_io_methods::xShmMap, region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int count, int flags) {
  return Forward(file, &sqlite3_io_methods::xShmLock, offset, count, flags);
}
void ShmBarrier(sqlite3_file* file) {
  sqlite3_file* real = File::Of(file).Real();
  real->pMethods->xShmBarrier(real);
}
int ShmUnmap(sqlite3_file* file, int remove) {
  return Forward(file, &sqlite3_io_methods::xShmUnmap, remove);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int size, void** out) {
  return Forward(file, &sqlite3_io_methods::xFetch, offset, size, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* data) {
  return Forward(file, &sqlite3_io_methods::xUnfetch, offset, data);
}

constexpr sqlite3_io_methods kMethods = {
    .iVersion = 3,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = ShmMap,
    .xShmLock = ShmLock,
    .xShmBarrier = ShmBarrier,
    .xShmUnmap = ShmUnmap,
    .xFetch = Fetch,
    .xUnfetch = Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  File& shown = File::Of(file);
  shown.shown.pMethods = nullptr;
  shown.path = name;
  if (name != nullptr) {
    if ((flags & SQLITE_OPEN_CREATE) != 0 && !MakeIfMissing(name)) return SQLITE_CANTOPEN;
    if (InjectedFault(FileCall::kOpen, name) != 0) return SQLITE_CANTOPEN;
  }
  const int result = Base()->xOpen(Base(), name, shown.Real(), flags, outFlags);
  // SQLite closes what it opened only where it has methods.
  if (shown.Real()->pMethods != nullptr) shown.shown.pMethods = &kMethods;
  return result;
}

// All but the opening of a file is the base's own, which asks nothing of the file system that it is
// called for but its data, copied here.
sqlite3_vfs MakeFileSystem() {
  sqlite3_vfs vfs = *Base();
  vfs.szOsFile = static_cast<int>(sizeof(File)) + Base()->szOsFile;
  vfs.pNext = nullptr;
  vfs.zName = kName;
  vfs.xOpen = Open;
  return vfs;
}

}  // namespace

const char* StateFileSystem() {
  static const char* const name = [] {
    static sqlite3_vfs vfs = MakeFileSystem();
    sqlite3_vfs_register(&vfs, /*makeDflt=*/0);
    return kName;
  }();
  return name;
}

}  // namespace Host
