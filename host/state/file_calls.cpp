#include "host/state/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "common/system/made_entry.h"
#include "common/thread/lock.h"

namespace Host {
namespace {

struct Faults {
  Common::PlainMutex mutex;
  std::shared_ptr<const FileFaults> set ZQM_GUARDED_BY(mutex);
};

Faults& TheFaults() {
  static Faults faults;
  return faults;
}

// False, with errno set to the fault, where one is put in.
bool MayRun(FileCall call, const std::filesystem::path& path) {
  const int fault = InjectedFault(call, path);
  if (fault != 0) errno = fault;
  return fault == 0;
}

}  // namespace

int InjectedFault(FileCall call, const std::filesystem::path& path) {
  Faults& faults = TheFaults();
  std::shared_ptr<const FileFaults> set;
  {
    const Common::ScopedLock lock(faults.mutex);
    set = faults.set;
  }
  return set ? (*set)(call, path) : 0;
}

void SetFileFaults(FileFaults faults) {
  Faults& all = TheFaults();
  const Common::ScopedLock lock(all.mutex);
  all.set = faults ? std::make_shared<const FileFaults>(std::move(faults)) : nullptr;
}

int OpenFile(const std::filesystem::path& path, int flags) {
  return MayRun(FileCall::kOpen, path) ? open(path.c_str(), flags) : -1;
}

int MakeFile(const std::filesystem::path& path, int flags) {
  if (!MayRun(FileCall::kMake, path)) return -1;
  return Common::MakeEntry(path, S_IRUSR | S_IWUSR, [&](mode_t mode) {
    return open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
  });
}

int MakeFolder(const std::filesystem::path& path) {
  return MayRun(FileCall::kMake, path) ? Common::MakeFolder(path, S_IRWXU) : -1;
}

int MakeDraft(std::string& path) {
  if (!MayRun(FileCall::kMake, path)) return -1;
  return Common::MakeEntry(path, S_IRUSR | S_IWUSR,
                           [&path](mode_t) { return mkostemp(path.data(), O_CLOEXEC); });
}

bool WriteFile(int descriptor, std::span<const std::uint8_t> bytes,
               const std::filesystem::path& path) {
  if (!MayRun(FileCall::kWrite, path)) return false;
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool SyncFile(int descriptor, const std::filesystem::path& path) {
  return MayRun(FileCall::kSync, path) && fsync(descriptor) == 0;
}

bool LinkFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MayRun(FileCall::kLink, to) && link(from.c_str(), to.c_str()) == 0;
}

bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MayRun(FileCall::kRename, to) && rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace Host
