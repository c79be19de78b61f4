/*
 * Runs the calls that open, make, write, sync, link and rename files, with two hooks around them.
 * Each call first asks MayRun whether a fault is set for it, and then fails with that errno
 * without touching the disk. Calls that make or name an entry go on through Made or Named, which
 * add its path and file id to the open recorders. The faults and the records are shared by the
 * process, each under its own mutex.
 */
#include "host/state/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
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

struct Records {
  Common::PlainMutex mutex;
  // Keyed by the recorder's address, from its constructor to its destructor.
  std::map<const MadeEntries*, std::vector<MadeEntries::Entry>> open ZQM_GUARDED_BY(mutex);
};

Records& TheRecords() {
  static Records records;
  return records;
}

bool IsRecording() {
  Records& records = TheRecords();
  const Common::ScopedLock lock(records.mutex);
  return !records.open.empty();
}

void Record(const std::filesystem::path& path, FileId id) {
  Records& records = TheRecords();
  const Common::ScopedLock lock(records.mutex);
  // Recorders that are open together each get the entry, whichever thread made it.
  for (auto& [recorder, entries] : records.open) entries.push_back({path, id});
}

// The descriptor, after it records the file that it opens as made at `path`.
int Made(int descriptor, const std::filesystem::path& path) {
  struct stat status {};
  if (descriptor >= 0 && IsRecording() && fstat(descriptor, &status) == 0)
    Record(path, FileId::Of(status));
  return descriptor;
}

// Whether `name`, a link or a rename, gave `to` the file of `from`, which it then records as made
// there.
bool Named(const std::filesystem::path& from, const std::filesystem::path& to, const auto& name) {
  struct stat status {};
  // Looked up before the call, since a rename leaves nothing at `from`. The file keeps its
  // identity under the new name.
  const bool known = IsRecording() && lstat(from.c_str(), &status) == 0;
  if (!name()) return false;
  if (known) Record(to, FileId::Of(status));
  return true;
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
  // The lock covers only the copy of the pointer. The function then runs unlocked, so it may call
  // SetFileFaults itself, and it stays alive if another thread replaces it meanwhile.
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
  // An empty function is kept as null, which InjectedFault reads as no fault; calling it would
  // throw.
  all.set = faults ? std::make_shared<const FileFaults>(std::move(faults)) : nullptr;
}

MadeEntries::MadeEntries() {
  Records& records = TheRecords();
  const Common::ScopedLock lock(records.mutex);
  records.open.try_emplace(this);
}

MadeEntries::~MadeEntries() {
  Records& records = TheRecords();
  const Common::ScopedLock lock(records.mutex);
  records.open.erase(this);
}

std::vector<MadeEntries::Entry> MadeEntries::List() const {
  Records& records = TheRecords();
  const Common::ScopedLock lock(records.mutex);
  return records.open.at(this);
}

int OpenFile(const std::filesystem::path& path, int flags) {
  return MayRun(FileCall::kOpen, path) ? open(path.c_str(), flags) : -1;
}

int MakeFile(const std::filesystem::path& path, int flags) {
  if (!MayRun(FileCall::kMake, path)) return -1;
  // With O_EXCL the open fails where the path already exists, so a file that was there before is
  // not recorded as made.
  return Made(Common::MakeEntry(
                  path, S_IRUSR | S_IWUSR,
                  [&](mode_t mode) { return open(path.c_str(), flags | O_CREAT | O_EXCL, mode); }),
              path);
}

int MakeFolder(const std::filesystem::path& path) {
  return MayRun(FileCall::kMake, path) ? Made(Common::MakeFolder(path, S_IRWXU), path) : -1;
}

int MakeDraft(std::string& path) {
  if (!MayRun(FileCall::kMake, path)) return -1;
  // mkostemp writes the final name into `path`. Its result is taken in a statement of its own
  // because the order in which arguments are evaluated is not fixed: within the call to Made, the
  // path could be converted before the name is filled in.
  const int made = Common::MakeEntry(path, S_IRUSR | S_IWUSR,
                                     [&path](mode_t) { return mkostemp(path.data(), O_CLOEXEC); });
  return Made(made, path);
}

bool WriteFile(int descriptor, std::span<const std::uint8_t> bytes,
               const std::filesystem::path& path) {
  if (!MayRun(FileCall::kWrite, path)) return false;
  while (!bytes.empty()) {
    // A write may take only part: of 10 bytes with 4 taken, the next round writes the other 6.
    // Empty input succeeds without a write.
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno, so one is supplied for the caller to report.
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
  // The fault is looked up by the new path, not by `from`.
  return MayRun(FileCall::kLink, to) &&
         Named(from, to, [&] { return link(from.c_str(), to.c_str()) == 0; });
}

bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MayRun(FileCall::kRename, to) &&
         Named(from, to, [&] { return rename(from.c_str(), to.c_str()) == 0; });
}

}  // namespace Host
