#pragma once

#include <optional>
#include <string>

#include "common/thread/lock.h"
#include "host/state/state_folder.h"

namespace Host {

// Runs of bytes by name, kept in the state file and encrypted with a key of the state folder, which
// MakeKey or the first secret makes. The names are not secret. Thread-safe. Failures throw
// Common::Error.
//
// The key that seals them is never left without a file that holds it. Once the folder allows
// writes and the key is loaded or made, a spare copy of it is kept beside its file,
// "secrets.key.spare", written and synced then, so that keeping the key at need takes no space:
// the spare is moved to where the key must go, and a new spare is made. Before each write to the
// state file, and when this is destroyed, the key's file is made sure to hold it: a missing file is
// put back, 0600 and whole, and the log says so. Where the file holds another key, is damaged, is
// not a regular file or not its user's alone, or vanishes as it is put back, the key is kept in a
// file of its own beside it, named "secrets.key.kept-" and 16 hexadecimal digits, made as the key's
// file is and never over a file that is there; the write fails with a line that names that file
// and says how to put it back, and the file that was found is left as it was. A start that cannot
// open the secrets names such a copy, or the spare, that opens them; a spare that is not its user's
// alone is refused as the key's file is.
class Secrets : Common::NonCopyable {
 public:
  // The folder must outlive this; one at a time for a folder. It only reads, so that a folder that
  // it refuses stays as it was.
  explicit Secrets(StateFolder& state);
  // Keeps the key as before a write, once the folder allows writes; a failure is logged.
  ~Secrets();

  // Throws for a secret that was changed, moved to another name or written with another key.
  std::optional<std::string> Get(const std::string& name) const;

  // On disk when they return. Erasing what is not there is no failure.
  void Set(const std::string& name, std::string_view secret);
  void Erase(const std::string& name);

  // Makes the key and its file where there is none, as for a folder whose state holds no secret,
  // and the spare. True when it made a new key. For a folder that allows writes.
  bool MakeKey();

  // Keeps the key as before a write, for a stop: empty where a file holds it then (its own, a kept
  // copy or the spare), or where the folder allows no writes; otherwise the line that says what
  // could not be written and what to free. It logs no failure, which is the caller's to tell, and
  // the destructor's.
  std::string KeepForStop();

 private:
  // Made, with its file, for the first secret.
  SecretKey Key() const;
  // Makes sure that the key's file holds the key, and throws where it does not, once the key is
  // kept in a copy: the line names the copy. Then, and so after a move of the spare too, makes the
  // spare where it does not hold the key: the one place that makes it, at each load of the key,
  // each write and the stop. KeepKeyFile logs the failure too.
  void KeepKeyFile() const ZQM_REQUIRES(mutex_);
  void HoldKey() const ZQM_REQUIRES(mutex_);
  void PutKeyInAFile() const ZQM_REQUIRES(mutex_);
  // Whether the key's file, the kept copy or the spare holds the key.
  bool IsInAFile() const ZQM_REQUIRES(mutex_);
  // Makes the spare unless it holds the key, for a folder that allows writes; a failure is logged,
  // once until it is made. For HoldKey.
  void MakeSpare() const ZQM_REQUIRES(mutex_);
  // Gives the key the path, where no file is: the spare, where it holds the key; else a new file.
  void PlaceKey(const std::filesystem::path& path) const ZQM_REQUIRES(mutex_);
  // A file of the folder, other than the key's, that holds the key; made where none does.
  const std::filesystem::path& KeptCopy() const ZQM_REQUIRES(mutex_);

  Database& database_;
  const std::filesystem::path file_;
  const std::filesystem::path spare_;
  mutable Common::PlainMutex mutex_;
  mutable std::optional<SecretKey> key_ ZQM_GUARDED_BY(mutex_);
  mutable std::filesystem::path kept_ ZQM_GUARDED_BY(mutex_);  // Empty until one is made.
  mutable bool spareMissed_ ZQM_GUARDED_BY(mutex_) = false;    // Logged until it is made.
};

}  // namespace Host
