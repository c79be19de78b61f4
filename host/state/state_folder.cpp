#include "host/state/state_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "common/system/random.h"
#include "host/errors.h"

namespace Host {
namespace {

namespace fs = std::filesystem;

// Whoever else owns or may write the folder or a key could read the secrets or mint tokens.
void CheckOwnership(const struct stat& status, const std::string& what) {
  if (status.st_uid != geteuid()) throw Failure(what + " is not owned by the running user");
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw Failure(what + " may be written by its group or by others");
  }
}

// A new folder is its owner's alone; one that exists keeps its permissions.
fs::path MakeFolder(const fs::path& path) {
  std::error_code error;
  if (fs::create_directories(path, error)) fs::permissions(path, fs::perms::owner_all, error);
  if (error) throw Failure("cannot make the folder " + path.string() + ": " + error.message());
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) throw SystemFailure("cannot read " + path.string());
  CheckOwnership(status, "the state folder " + path.string());
  return fs::absolute(path).lexically_normal();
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

constexpr char kStateFile[] = "state.db";
// What SQLite keeps beside the state file; it would drop it for an empty state file.
constexpr char kLogFile[] = "state.db-wal";

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// The system root is made when a host first opens the folder, and the log only by a host.
bool WasUsed(const fs::path& folder) {
  return Exists(folder / "root") || Exists(folder / kLogFile);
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

StateFolder::StateFolder(const fs::path& path)
    : path_(MakeFolder(path)),
      lock_(LockFolder(path_)),
      used_(CheckStateFile(path_, Host::WasUsed(path_))),
      database_(path_ / kStateFile),
      settings_(database_) {
  MakeFolder(SystemRoot());
}

SecretKey LoadOrCreateKey(const fs::path& stateFolder, std::string_view fileName) {
  const fs::path path = MakeFolder(stateFolder) / fileName;
  if (access(path.c_str(), F_OK) != 0) CreateKey(path);

  const Common::FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) throw SystemFailure("cannot open " + path.string());
  struct stat status {};
  if (fstat(file.Get(), &status) != 0) throw SystemFailure("cannot read " + path.string());
  CheckOwnership(status, "the key file " + path.string());
  SecretKey key;
  if (read(file.Get(), key.data(), key.size()) != std::ssize(key)) {
    throw Failure("the key in " + path.string() + " is damaged");
  }
  return key;
}

}  // namespace Host
