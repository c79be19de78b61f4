#include "host/state/state_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/system/random.h"
#include "host/errors.h"
#include "host/state/file_calls.h"

namespace Host {
namespace {

namespace fs = std::filesystem;

constexpr char kStateFileName[] = "state.db";
// What SQLite keeps beside the state file; it would drop it for an empty state file.
constexpr char kLogFileName[] = "state.db-wal";
constexpr char kSystemRoot[] = "root";

constexpr FileKind kKeyFile = "the key file";
// Where the plug-in's fixed system paths lie.
constexpr FileKind kSystemRootKind = "the system root";

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// The outermost of the folder and its parents that is not there yet, or none.
fs::path FirstMissing(const fs::path& path, const Accounts& accounts) {
  fs::path missing;
  for (fs::path folder = ResolvePath(path, accounts).path; !Exists(folder);
       folder = folder.parent_path()) {
    missing = folder;
    if (folder == folder.parent_path()) break;
  }
  return missing;
}

Common::FileDescriptor OpenFolder(const fs::path& path) {
  Common::FileDescriptor folder(OpenFile(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) throw SystemFailure("cannot open " + ShellPath(path));
  return folder;
}

Common::FileDescriptor LockFolder(const fs::path& path) {
  Common::FileDescriptor folder = OpenFolder(path);
  if (flock(folder.Get(), LOCK_EX | LOCK_NB) == 0) return folder;
  throw errno == EWOULDBLOCK
      ? Failure("the state folder " + ShellPath(path) + " is in use by another host")
      : SystemFailure("cannot lock " + ShellPath(path));
}

// A serving host holds a shared lock on its state file, which a probe may test without keeping
// another host out of the folder.
Common::FileDescriptor MarkServed(const fs::path& folder) {
  const fs::path file = folder / kStateFileName;
  OwnFile marker = OpenOwnFile(file, O_RDONLY, kStateFileKind);
  if (!marker.descriptor || flock(marker.descriptor.Get(), LOCK_SH) != 0)
    throw SystemFailure("cannot lock " + ShellPath(file));
  return std::move(marker.descriptor);
}

// Only a host writes these; a token key may come from `zqm-host token` alone.
bool WasUsed(const fs::path& folder) {
  std::error_code error;
  const std::uintmax_t stateSize = fs::file_size(folder / kStateFileName, error);
  return Exists(folder / kSystemRoot) || Exists(folder / kLogFileName) ||
         Exists(folder / kSecretsKeyFile) || (!error && stateSize > 0);
}

// Whether a host has used the folder. Such a folder whose state file is gone is refused, before
// SQLite would start it afresh.
bool WasUsedWithItsState(const fs::path& folder) {
  if (!WasUsed(folder)) return false;
  const fs::path file = folder / kStateFileName;
  const bool missing = !Exists(file);
  std::error_code error;  // What cannot be measured, SQLite refuses with its own words.
  if (!missing && fs::file_size(file, error) != 0) return true;
  throw Failure("the state file " + ShellPath(file) + (missing ? " is missing" : " is empty") +
                ", though a host has used " + ShellPath(folder) +
                " before; remove that folder to start afresh");
}

// Refuses, before anything is made in the folder, what opening its files and making its system root
// would refuse later in a start. The key of the secrets waits for Secrets, which only reads and
// names the copy of the key that opens them: only a used folder holds it.
void CheckFilesOf(const fs::path& folder, const Accounts& accounts) {
  for (const char* const name : {kTokenKeyFile, kSecretsKeySpare}) {
    OpenOwnFile(folder / name, O_RDONLY, kKeyFile);
  }
  CheckOwnFolder(folder / kSystemRoot, accounts, kSystemRootKind);
}

// Whether a host has used the folder, once nothing in it refuses a start: what would refuse it
// later refuses it here, before the start makes anything.
bool CheckBeforeUse(const fs::path& folder, const Accounts& accounts) {
  CheckFilesOf(folder, accounts);
  return WasUsedWithItsState(folder);
}

// Whether the path is the folder or lies below it.
bool IsWithin(const fs::path& path, const fs::path& folder) {
  return std::ranges::mismatch(folder, path).in1 == folder.end();
}

// The identity of the state file where it is there.
std::optional<FileId> FindStateFile(const fs::path& folder) {
  struct stat status {};
  if (lstat((folder / kStateFileName).c_str(), &status) != 0) return std::nullopt;
  return FileId::Of(status);
}

// What the folder's entries name is on disk once this returns.
void SyncFolder(const fs::path& file) {
  const fs::path folder = file.parent_path();
  if (!SyncFile(OpenFolder(folder).Get(), folder))
    throw SystemFailure("cannot write " + ShellPath(file));
}

SecretKey MakeKey() {
  SecretKey key;
  if (!Common::GenerateRandom(key.data(), key.size(), /*strict=*/true)) {
    throw Failure("cannot read the system's random source");
  }
  return key;
}

}  // namespace

void WriteKey(const fs::path& path, const SecretKey& key, Existing existing) {
  std::string draft = path.string() + ".XXXXXX";
  const Common::FileDescriptor file(MakeDraft(draft));
  // Only a whole key that is on disk takes the path.
  const auto place = [&] {
    return existing == Existing::kReplace ? RenameFile(draft, path)
                                          : LinkFile(draft, path) || errno == EEXIST;
  };
  const bool created =
      file && WriteFile(file.Get(), key, draft) && SyncFile(file.Get(), draft) && place();
  const Common::Error error =
      created ? Common::Error() : SystemFailure("cannot write " + ShellPath(draft));
  if (file) unlink(draft.c_str());
  error.ThrowIfFailure();
  SyncFolder(path);
}

void MoveKey(const fs::path& from, const fs::path& to) {
  if (!LinkFile(from, to)) {
    if (errno == EEXIST) return;
    throw SystemFailure("cannot move " + ShellPath(from) + " to " + ShellPath(to));
  }
  unlink(from.c_str());
  SyncFolder(to);
}

// The folders that it makes are their owner's alone from the start, whatever the umask, and pass on
// no ACL; one that exists keeps its permissions. What may refuse the path is judged before anything
// is made, and once more after, for what changed meanwhile.
fs::path MakeStateFolder(const fs::path& path, const Accounts& accounts, FileKind kind) {
  const fs::path folder = CheckOwnFolder(path, accounts, kind);
  const fs::path missing = FirstMissing(folder, accounts);
  std::vector<fs::path> made;
  for (fs::path below = folder; !missing.empty(); below = below.parent_path()) {
    made.push_back(below);
    if (below == missing) break;
  }
  for (auto each = made.rbegin(); each != made.rend(); ++each) {
    if (const std::error_code error = MakeOwnFolder(*each)) {
      errno = error.value();  // The refusal words what the system said.
      throw CannotMake(*each);
    }
  }
  return missing.empty() ? folder : CheckOwnFolder(folder, accounts, kind);
}

// Newest first, so that a folder is left empty of what the start made in it before it goes; the
// system root goes with what the plug-in made in it, which the seam does not see. Entries of other
// folders, which another thread of the process made meanwhile, are theirs.
StateFolder::FirstStart::~FirstStart() {
  if (!armed) return;
  std::error_code error;
  const std::vector<MadeEntries::Entry> entries = made->List();
  for (auto each = entries.rbegin(); each != entries.rend(); ++each) {
    const auto& [path, id] = *each;
    if (!IsWithin(path, folder) && !IsWithin(folder, path)) continue;
    if (FindFile(path, id) != Presence::kInPlace) continue;
    if (path == folder / kSystemRoot) {
      fs::remove_all(path, error);
    } else {
      fs::remove(path, error);  // A folder only where it is empty.
    }
  }
  if (stateFileFound && FindStateFile(folder) == stateFileFound)
    fs::resize_file(folder / kStateFileName, 0, error);
}

StateFolder::StateFolder(const fs::path& path, Use use, const Accounts& accounts)
    : accounts_(accounts),
      made_(use == Use::kStart ? std::make_unique<MadeEntries>() : nullptr),
      path_(MakeStateFolder(path, accounts_)),
      lock_(LockFolder(path_)),
      used_(CheckBeforeUse(path_, accounts_)),
      firstStart_{.made = made_.get(),
                  .folder = path_,
                  .stateFileFound = FindStateFile(path_),
                  .armed = use == Use::kStart && !used_},
      database_(path_ / kStateFileName,
                use == Use::kStart && used_ ? Database::Writes::kHeld : Database::Writes::kAllowed),
      served_(MarkServed(path_)),
      settings_(database_) {
  if (use == Use::kReady || !used_) AllowWrites();
}

void StateFolder::AllowWrites() {
  database_.AllowWrites();
  MakeStateFolder(SystemRoot(), accounts_, kSystemRootKind);
}

void StateFolder::Keep() {
  AllowWrites();
  firstStart_.armed = false;
  made_.reset();
}

std::optional<SecretKey> LoadKey(const fs::path& path) {
  const OwnFile file = OpenOwnFile(path, O_RDONLY, kKeyFile);
  if (!file.descriptor) return std::nullopt;
  SecretKey key;
  if (read(file.descriptor.Get(), key.data(), key.size()) != std::ssize(key)) {
    throw Failure("the key in " + ShellPath(path) + " is damaged");
  }
  return key;
}

SecretKey LoadOrCreateKeyFile(const fs::path& file) {
  if (std::optional<SecretKey> key = LoadKey(file)) return *key;
  WriteKey(file, MakeKey());
  return LoadKey(file).value();
}

SecretKey LoadOrCreateKey(const fs::path& stateFolder, std::string_view fileName,
                          const Accounts& accounts) {
  return LoadOrCreateKeyFile(MakeStateFolder(stateFolder, accounts) / fileName);
}

bool IsServed(const fs::path& stateFolder) {
  const OwnFile marker = OpenOwnFile(stateFolder / kStateFileName, O_RDONLY, kStateFileKind);
  return marker.descriptor && flock(marker.descriptor.Get(), LOCK_EX | LOCK_NB) != 0 &&
         errno == EWOULDBLOCK;
}

}  // namespace Host
