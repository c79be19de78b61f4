// The folder that holds all that the host writes. Failures throw Common::Error.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "common/system/file_descriptor.h"
#include "host/state/database.h"
#include "host/state/file_calls.h"
#include "host/state/own_files.h"
#include "host/state/settings.h"

namespace Host {

// Makes the folder if there is none, owner-only whatever the umask and whatever ACL the folder
// above passes on, and keeps other hosts out of it for as long as it lives. A folder that another
// user may change or read from, or one below it, is refused (see CheckOwnFolder, which asks
// `accounts`), and so is a used folder whose state file is now missing or empty: starting afresh
// there would lose its state without a word.
//
// Nothing is made in a folder that a file of it refuses: the token key's file, the spare of the key
// of the secrets and the system root are judged first, as their opening and making judge them, and
// the state file and the files beside it as they are opened, before the state file is made. The key
// of the secrets itself, which only a used folder holds, Secrets judges, which only reads.
//
// A host opens it for a start, which puts it on trial until the host says how the start went. A
// used folder changes in nothing until AllowWrites: its state file is held, and what may refuse it
// reads before anything writes. A new folder that is destroyed before Keep is taken back to what it
// was, so that the next start is a first start again: what the start made through the file seam
// goes, where it is still the file or folder that the start made, with what the plug-in made below
// a system root that the start made; a folder that it made goes once nothing else is in it; a state
// file found empty is emptied again. What another process put there meanwhile stays as it is, also
// at a name that the host would have made, or in place of a file that the host made.
//
// Thread-safe: all but the database and the settings is fixed at construction, and those two are
// thread-safe. AllowWrites and Keep are for the thread that made it.
class StateFolder : Common::NonCopyable {
 public:
  enum class Use {
    kReady,  // For use at once, as by a test or a tool.
    kStart,  // On trial, for a host that starts.
  };

  // `accounts` must outlive it.
  explicit StateFolder(const std::filesystem::path& path, Use use = Use::kReady,
                       const Accounts& accounts = SystemAccounts());

  // Absolute, without symbolic links.
  const std::filesystem::path& Path() const { return path_; }
  // True when a host had opened the folder before this one did.
  bool WasUsed() const { return used_; }
  // Where the plug-in's fixed system paths lie.
  std::filesystem::path SystemRoot() const { return path_ / "root"; }

  // The one state file. Each user creates its own tables in it.
  Database& GetDatabase() { return database_; }
  Settings& GetSettings() { return settings_; }

  // Nothing is left that could refuse the folder.
  void AllowWrites();
  // The start went well; implies AllowWrites.
  void Keep();

 private:
  // What a first start found and made, so that a failed one can take back what it made.
  struct FirstStart {
    ~FirstStart();
    const MadeEntries* made = nullptr;
    std::filesystem::path folder;
    std::optional<FileId> stateFileFound;  // Taken back to empty, as it was found.
    bool armed = false;
  };

  const Accounts& accounts_;
  std::unique_ptr<MadeEntries> made_;  // For a start, from before its folders are made until Keep.
  const std::filesystem::path path_;
  const Common::FileDescriptor lock_;
  const bool used_;
  FirstStart firstStart_;  // Undoes while the lock is held and the state file is closed.
  Database database_;
  const Common::FileDescriptor served_;
  Settings settings_;
};

// The files of keys, which a host and `zqm-host token` make. Without the token key's, a new key is
// made, and older tokens fail; the key of the secrets has a spare copy beside its file (see
// Secrets).
inline constexpr char kSecretsKeyFile[] = "secrets.key";
inline constexpr char kSecretsKeySpare[] = "secrets.key.spare";
inline constexpr char kTokenKeyFile[] = "token.key";

using SecretKey = std::array<std::uint8_t, 32>;

// Makes the folder as StateFolder does, or refuses it as it does, calling it `kind`, without a
// lock. Returns its path without symbolic links.
std::filesystem::path MakeStateFolder(const std::filesystem::path& path,
                                      const Accounts& accounts = SystemAccounts(),
                                      FileKind kind = kStateFolderKind);

// The random key in that file of the state folder, made on first use and readable by its owner
// only. It needs no lock on the folder: processes that race to make it get the same key. A key file
// that is not its user's alone is refused as OpenOwnFile refuses it.
SecretKey LoadOrCreateKey(const std::filesystem::path& stateFolder, std::string_view fileName,
                          const Accounts& accounts = SystemAccounts());

// These take a file of a folder that StateFolder or MakeStateFolder accepted, named as they named
// it.
//
// The key of that file, made if there is none.
SecretKey LoadOrCreateKeyFile(const std::filesystem::path& file);
// None when the file is not there.
std::optional<SecretKey> LoadKey(const std::filesystem::path& file);
// Puts the key at its path when it is whole and synced, then syncs the folder. With kKeep, a file
// that is there already stays; with kReplace, the key takes its place.
enum class Existing { kKeep, kReplace };
void WriteKey(const std::filesystem::path& file, const SecretKey& key,
              Existing existing = Existing::kKeep);
// Gives the file of a key the path `to`, where no file is, and takes its old path away: it takes no
// space for the key's bytes. Synced. Where a file is there already, both stay as they are.
void MoveKey(const std::filesystem::path& from, const std::filesystem::path& to);

// True while a host serves the folder.
bool IsServed(const std::filesystem::path& stateFolder);

}  // namespace Host
