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
// What the key's file loses comes back: before each write to the state file, and when this is
// destroyed, the file is made sure to hold the key, so that the next start opens the secrets. A
// missing file is written back, 0600 and whole, and the log says so; one that holds another key
// fails the write.
class Secrets : Common::NonCopyable {
 public:
  // The folder must outlive this; one at a time for a folder. It only reads, so that a folder that
  // it refuses stays as it was.
  explicit Secrets(StateFolder& state);
  // Writes a missing key file back, once the folder allows writes.
  ~Secrets();

  // Throws for a secret that was changed, moved to another name or written with another key.
  std::optional<std::string> Get(const std::string& name) const;

  // On disk when they return. Erasing what is not there is no failure.
  void Set(const std::string& name, std::string_view secret);
  void Erase(const std::string& name);

  // Makes the key and its file where there is none, as for a folder whose state holds no secret.
  // True when it made a new key. For a folder that allows writes.
  bool MakeKey();

 private:
  // Made, with its file, for the first secret.
  SecretKey Key() const;
  void KeepKeyFile() const ZQM_REQUIRES(mutex_);

  Database& database_;
  const std::filesystem::path file_;
  mutable Common::PlainMutex mutex_;
  mutable std::optional<SecretKey> key_ ZQM_GUARDED_BY(mutex_);
};

}  // namespace Host
