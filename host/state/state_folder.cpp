#include "host/state/state_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "common/system/random.h"
#include "host/errors.h"

namespace Host {
namespace {

namespace fs = std::filesystem;

constexpr char kStateFile[] = "state.db";
// What SQLite keeps beside the state file; it would drop it for an empty state file.
constexpr char kLogFile[] = "state.db-wal";
constexpr char kSystemRoot[] = "root";

struct stat StatusOf(const fs::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) throw SystemFailure("cannot read " + path.string());
  return status;
}

// Whoever else owns or may write the folder could put keys of their own in it, or take it away.
void CheckFolder(const fs::path& path) {
  const std::string what = "the state folder " + path.string();
  const struct stat status = StatusOf(path);
  if (status.st_uid != geteuid()) throw Failure(what + " is not owned by the running user");
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw Failure(what + " may be written by its group or by others; run: chmod 700 " +
                  path.string());
  }
  // Only the sticky bit keeps others from renaming what lies in a folder that they may write.
  const fs::path parent = fs::absolute(path).lexically_normal().parent_path();
  const struct stat above = StatusOf(parent);
  const bool othersMayWrite =
      (above.st_mode & S_IWOTH) != 0 ||
      (above.st_uid != geteuid() && above.st_uid != 0 && (above.st_mode & S_IWUSR) != 0);
  if (othersMayWrite && (above.st_mode & S_ISVTX) == 0) {
    throw Failure(what + " lies in " + parent.string() +
                  ", which another user may change; put it in a folder of your own");
  }
}

// Whoever else may read a key can mint tokens or open the secrets; whoever may write it, replace
// it.
void CheckKey(const struct stat& status, const fs::path& path) {
  const std::string what = "the key file " + path.string();
  if (status.st_uid != geteuid()) throw Failure(what + " is not owned by the running user");
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    throw Failure(what + " may be read or written by its group or by others; run: chmod 600 " +
                  path.string());
  }
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// The outermost of the folder and its parents that is not there yet, or none.
fs::path FirstMissing(const fs::path& path) {
  fs::path missing;
  for (fs::path folder = fs::absolute(path).lexically_normal(); !Exists(folder);
       folder = folder.parent_path()) {
    missing = folder;
    if (folder == folder.parent_path()) break;
  }
  return missing;
}

// The folders that it makes are their owner's alone, whatever the umask; one that exists keeps its
// permissions.
fs::path MakeFolder(const fs::path& path) {
  fs::path folder = fs::absolute(path).lexically_normal();
  const fs::path missing = FirstMissing(folder);
  std::error_code error;
  fs::create_directories(folder, error);
  for (fs::path made = folder; !error && !missing.empty(); made = made.parent_path()) {
    fs::permissions(made, fs::perms::owner_all, error);
    if (made == missing) break;
  }
  if (error) throw Failure("cannot make the folder " + path.string() + ": " + error.message());
  CheckFolder(folder);
  return folder;
}

Common::FileDescriptor OpenFolder(const fs::path& path) {
  Common::FileDescriptor folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) throw SystemFailure("cannot open " + path.string());
  return folder;
}

Common::FileDescriptor LockFolder(const fs::path& path) {
  Common::FileDescriptor folder = OpenFolder(path);
  if (flock(folder.Get(), LOCK_EX | LOCK_NB) == 0) return folder;
  throw errno == EWOULDBLOCK
      ? Failure("the state folder " + path.string() + " is in use by another host")
      : SystemFailure("cannot lock " + path.string());
}

// A serving host holds a shared lock on its state file, which a probe may test without keeping
// another host out of the folder.
Common::FileDescriptor MarkServed(const fs::path& folder) {
  const fs::path file = folder / kStateFile;
  Common::FileDescriptor marker(open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!marker || flock(marker.Get(), LOCK_SH) != 0)
    throw SystemFailure("cannot lock " + file.string());
  return marker;
}

// Only a host writes these; a token key may come from `zqm-host token` alone.
bool WasUsed(const fs::path& folder) {
  std::error_code error;
  const std::uintmax_t stateSize = fs::file_size(folder / kStateFile, error);
  return Exists(folder / kSystemRoot) || Exists(folder / kLogFile) ||
         Exists(folder / kSecretsKeyFile) || (!error && stateSize > 0);
}

// Refuses a used folder whose state file is gone, before SQLite would start it afresh.
bool CheckStateFile(const fs::path& folder, bool used) {
  if (!used) return false;
  const fs::path file = folder / kStateFile;
  const bool missing = !Exists(file);
  std::error_code error;  // What cannot be measured, SQLite refuses with its own words.
  if (!missing && fs::file_size(file, error) != 0) return true;
  throw Failure("the state file " + file.string() + (missing ? " is missing" : " is empty") +
                ", though a host has used " + folder.string() +
                " before; remove that folder to start afresh");
}

std::vector<fs::path> ListFolder(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    entries.push_back(entry.path());
  std::ranges::sort(entries);
  return entries;
}

// The key appears under its name only when it is whole, and never replaces another.
void CreateKey(const fs::path& path) {
  SecretKey key;
  if (!Common::GenerateRandom(key.data(), key.size(), /*strict=*/true)) {
    throw Failure("cannot read the system's random source");
  }
  std::string draft = path.string() + ".XXXXXX";
  const Common::FileDescriptor file(mkostemp(draft.data(), O_CLOEXEC));
  const bool created = file && write(file.Get(), key.data(), key.size()) == std::ssize(key) &&
                       fsync(file.Get()) == 0 &&
                       (link(draft.c_str(), path.c_str()) == 0 || errno == EEXIST);
  const Common::Error error = created ? Common::Error() : SystemFailure("cannot write " + draft);
  if (file) unlink(draft.c_str());
  error.ThrowIfFailure();
  if (fsync(OpenFolder(path.parent_path()).Get()) != 0) {
    throw SystemFailure("cannot write " + path.string());
  }
}

}  // namespace

StateFolder::FirstStart::~FirstStart() {
  if (!armed) return;
  std::error_code error;
  for (const fs::path& entry : ListFolder(folder)) {
    if (!std::ranges::binary_search(found, entry)) fs::remove_all(entry, error);
  }
  if (emptyStateFile) fs::resize_file(folder / kStateFile, 0, error);
  if (made.empty()) return;
  for (fs::path below = folder; fs::remove(below, error) && below != made;) {
    below = below.parent_path();
  }
}

StateFolder::StateFolder(const fs::path& path, Use use)
    : made_(FirstMissing(path)),
      path_(MakeFolder(path)),
      lock_(LockFolder(path_)),
      used_(CheckStateFile(path_, Host::WasUsed(path_))),
      firstStart_{.made = made_,
                  .folder = path_,
                  .found = ListFolder(path_),
                  .emptyStateFile = Exists(path_ / kStateFile),
                  .armed = use == Use::kStart && !used_},
      database_(path_ / kStateFile,
                use == Use::kStart && used_ ? Database::Writes::kHeld : Database::Writes::kAllowed),
      served_(MarkServed(path_)),
      settings_(database_) {
  if (use == Use::kReady || !used_) AllowWrites();
}

void StateFolder::AllowWrites() {
  database_.AllowWrites();
  MakeFolder(SystemRoot());
}

void StateFolder::Keep() {
  AllowWrites();
  firstStart_.armed = false;
}

std::optional<SecretKey> LoadKey(const fs::path& stateFolder, std::string_view fileName) {
  const fs::path path = fs::absolute(stateFolder).lexically_normal() / fileName;
  const Common::FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file && errno == ENOENT) return std::nullopt;
  if (!file) throw SystemFailure("cannot open " + path.string());
  CheckFolder(path.parent_path());
  struct stat status {};
  if (fstat(file.Get(), &status) != 0) throw SystemFailure("cannot read " + path.string());
  CheckKey(status, path);
  SecretKey key;
  if (read(file.Get(), key.data(), key.size()) != std::ssize(key)) {
    throw Failure("the key in " + path.string() + " is damaged");
  }
  return key;
}

SecretKey LoadOrCreateKey(const fs::path& stateFolder, std::string_view fileName) {
  const fs::path folder = MakeFolder(stateFolder);
  if (std::optional<SecretKey> key = LoadKey(folder, fileName)) return *key;
  CreateKey(folder / fileName);
  return LoadKey(folder, fileName).value();
}

bool IsServed(const fs::path& stateFolder) {
  const Common::FileDescriptor marker(
      open((stateFolder / kStateFile).c_str(), O_RDONLY | O_CLOEXEC));
  return marker && flock(marker.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

}  // namespace Host
