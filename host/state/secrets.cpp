#include "host/state/secrets.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "common/diagnostics/log.h"
#include "common/system/random.h"
#include "common/text/hex.h"
#include "common/text/utf8.h"
#include "host/errors.h"
#include "host/state/own_files.h"

namespace Host {
namespace {

namespace fs = std::filesystem;

// A sealed secret is a random nonce, the tag, and the bytes under AES-256-GCM with the name as
// associated data.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr std::size_t kHeaderSize = kNonceSize + kTagSize;

using Bytes = std::vector<std::uint8_t>;

// What follows the key's name in the names of the copies that a host keeps of it: the infix, then
// the digits of so many random bytes.
constexpr char kKeptInfix[] = ".kept-";
constexpr std::size_t kKeptTagSize = 8;

// A spare that is another name of a file, as a crash between the link and the unlink of a move
// leaves it, goes with that file when it is written over in place: it is no copy.
bool IsItsOwnFile(const fs::path& spare) {
  struct stat status {};
  return lstat(spare.c_str(), &status) == 0 && status.st_nlink == 1;
}

constexpr FileKind kKeyFileKind = "the key file";

enum Direction { kOpen = 0, kSeal = 1 };

// In place. Sealing writes the tag; opening checks it.
bool Transform(Direction direction, const SecretKey& key, const std::string& name, Bytes& box) {
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> owner(EVP_CIPHER_CTX_new(),
                                                                              EVP_CIPHER_CTX_free);
  EVP_CIPHER_CTX* cipher = owner.get();
  if (cipher == nullptr || box.size() < kHeaderSize) return false;

  const std::uint8_t* nonce = box.data();
  std::uint8_t* tag = box.data() + kNonceSize;
  std::uint8_t* text = box.data() + kHeaderSize;
  const auto* associated = reinterpret_cast<const std::uint8_t*>(name.data());
  int length = 0;
  const auto update = [&](std::uint8_t* out, const std::uint8_t* in, std::size_t size) {
    return EVP_CipherUpdate(cipher, out, &length, in, static_cast<int>(size)) == 1;
  };
  const auto passTag = [&](int request) {
    return EVP_CIPHER_CTX_ctrl(cipher, request, kTagSize, tag) == 1;
  };
  const auto finish = [&] { return EVP_CipherFinal_ex(cipher, text + length, &length) == 1; };

  if (EVP_CipherInit_ex(cipher, EVP_aes_256_gcm(), nullptr, key.data(), nonce, direction) != 1 ||
      !update(nullptr, associated, name.size()) || !update(text, text, box.size() - kHeaderSize)) {
    return false;
  }
  return direction == kSeal ? finish() && passTag(EVP_CTRL_GCM_GET_TAG)
                            : passTag(EVP_CTRL_GCM_SET_TAG) && finish();
}

std::int64_t CountSecrets(Database& database) {
  database.EnsureTable(
      "CREATE TABLE IF NOT EXISTS secrets (name TEXT PRIMARY KEY, box BLOB NOT NULL)");
  if (!database.HasTable("secrets")) return 0;
  std::int64_t count = 0;
  database.Execute("SELECT count(*) FROM secrets", {},
                   [&count](const Database::Row& row) { count = row.Integer(0); });
  return count;
}

// A secret may be damaged on its own, but a key that opens none of them belongs elsewhere.
bool OpensAny(Database& database, const SecretKey& key) {
  bool opened = false;
  database.Execute("SELECT name, box FROM secrets", {}, [&](const Database::Row& row) {
    Bytes box(row.Blob(1).begin(), row.Blob(1).end());
    opened = opened || Transform(kOpen, key, std::string(row.Text(0)), box);
  });
  return opened;
}

// Why `file` does not hold `key`, as a line begins: none when it holds it, and an empty text when
// it is missing.
std::optional<std::string> FlawOf(const fs::path& file, const SecretKey& key) {
  try {
    const std::optional<SecretKey> found = LoadKey(file);
    if (!found) return "";
    if (*found == key) return std::nullopt;
    return ShellPath(file) +
           " holds another key than the one that the secrets in the state file are sealed with";
  } catch (const Common::Error& error) {
    return Common::ConvertToUtf8(error.GetText());
  }
}

// What brings the secrets back: what is in the way goes elsewhere first, so that nothing is lost.
std::string PutBack(const fs::path& kept, const fs::path& file) {
  const std::string move = RunCommand({"mv", kept.string(), file.string()});
  struct stat status {};
  const bool missing = lstat(file.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
  return missing ? move : "move " + ShellPath(file) + " aside, then " + move;
}

// The flaw without the command that it gives for `file`, as "; run: chmod 600 FILE", where the line
// ends with the command that puts a copy of the key in its place, which mends that too.
std::string WithoutItsCommand(const std::string& flaw, const fs::path& file) {
  const std::string shown = ShellPath(file);
  const std::size_t named = flaw.find(shown);
  const std::size_t advice =
      named == std::string::npos ? named : flaw.find("; ", named + shown.size());
  if (advice == std::string::npos || flaw.find("run: ", advice) == std::string::npos) return flaw;
  return flaw.substr(0, advice);
}

// The first, by name, of the copies that a host kept beside `file` that opens the secrets, else the
// spare where it does; empty when none does.
fs::path FindKeptCopy(Database& database, const fs::path& file, const fs::path& spare) {
  const std::string prefix = file.filename().string() + kKeptInfix;
  std::vector<fs::path> copies;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path(), error)) {
    if (entry.path().filename().string().starts_with(prefix)) copies.push_back(entry.path());
  }
  std::ranges::sort(copies);
  copies.push_back(spare);
  for (const fs::path& copy : copies) {
    std::optional<SecretKey> key;
    try {
      key = LoadKey(copy);
    } catch (const Common::Error&) {  // What is not a whole key, or not its user's alone, is none.
    }
    if (key && OpensAny(database, *key)) return copy;
  }
  return {};
}

}  // namespace

// Only a store without secrets, which no other key could open, may go without its key until the
// first secret makes one.
Secrets::Secrets(StateFolder& state)
    : database_(state.GetDatabase()),
      file_(state.Path() / kSecretsKeyFile),
      spare_(state.Path() / kSecretsKeySpare) {
  const bool none = CountSecrets(database_) == 0;
  // A spare that others may read or change gives the key away as its own file would.
  OpenOwnFile(spare_, O_RDONLY, kKeyFileKind);
  std::optional<SecretKey> key;
  std::string flaw;    // Why the secrets stay closed, as a line begins.
  std::string remedy;  // What to do, where the flaw does not say it.
  try {
    key = LoadKey(file_);
  } catch (const Common::Error& error) {
    if (none) throw;
    flaw = Common::ConvertToUtf8(error.GetText());
  }
  const std::string startAfresh = ", or remove " + ShellPath(state.Path()) + " to start afresh";
  if (!none && flaw.empty()) {
    if (!key) {
      flaw = ShellPath(file_) + ", the key of the secrets in the state file, is missing";
      remedy = "put it back" + startAfresh;
    } else if (!OpensAny(database_, *key)) {
      flaw = "the secrets in the state file do not open with " + ShellPath(file_);
      remedy = "put back the key that they were made with" + startAfresh;
    }
  }
  if (!flaw.empty()) {
    if (const fs::path kept = FindKeptCopy(database_, file_, spare_); !kept.empty()) {
      flaw = WithoutItsCommand(flaw, file_);
      remedy = "a host kept the key that they are sealed with in " + ShellPath(kept) + ": " +
               PutBack(kept, file_);
    }
    throw Failure(remedy.empty() ? flaw : flaw + "; " + remedy);
  }
  {
    const Common::ScopedLock lock(mutex_);
    key_ = key;
  }
  // The guard runs under the database's lock and then takes this one, so this one is not held
  // while the database's is taken.
  database_.SetWriteGuard([this] {
    const Common::ScopedLock keeping(mutex_);
    if (key_) KeepKeyFile();
  });
}

Secrets::~Secrets() {
  database_.SetWriteGuard({});
  if (!database_.AllowsWrites()) return;
  const Common::ScopedLock lock(mutex_);
  if (!key_) return;
  try {
    KeepKeyFile();
  } catch (const Common::Error&) {  // It logged the failure.
  }
}

bool Secrets::MakeKey() {
  const Common::ScopedLock lock(mutex_);
  const bool made = !key_;
  if (made) key_ = LoadOrCreateKeyFile(file_);
  HoldKey();
  return made;
}

SecretKey Secrets::Key() const {
  const bool writes = database_.AllowsWrites();  // Not under this lock, as the guard takes it.
  const Common::ScopedLock lock(mutex_);
  if (!key_) {
    key_ = LoadOrCreateKeyFile(file_);
    if (writes) HoldKey();
  }
  return *key_;
}

std::string Secrets::KeepForStop() {
  if (!database_.AllowsWrites()) return "";
  const Common::ScopedLock lock(mutex_);
  if (!key_) return "";
  try {
    HoldKey();
    return "";
  } catch (const Common::Error& error) {
    if (IsInAFile()) return "";
    return Common::ConvertToUtf8(error.GetText()) +
           "; no file holds the key of the secrets, so a stop now would lose them: free space on "
           "the file system of " +
           ShellPath(file_.parent_path()) + ", or mend what keeps it from being written";
  }
}

// Each failure is logged here, since a write that it fails may not log it.
void Secrets::KeepKeyFile() const {
  try {
    HoldKey();
  } catch (const Common::Error& error) {
    ZQM_LOG_ERROR("%s", Common::ConvertToUtf8(error.GetText()).c_str());
    throw;
  }
}

void Secrets::HoldKey() const {
  Common::Error failure;
  try {
    PutKeyInAFile();
  } catch (const Common::Error& error) {
    failure = error;
  }
  MakeSpare();
  failure.ThrowIfFailure();
}

void Secrets::PutKeyInAFile() const {
  std::optional<std::string> flaw = FlawOf(file_, *key_);
  if (flaw && flaw->empty()) {
    try {
      PlaceKey(file_);
      ZQM_LOG_WARNING(
          "%s, the key of the secrets, was missing; the host wrote back the key that it "
          "holds",
          file_.c_str());
      flaw = FlawOf(file_, *key_);
      if (flaw && flaw->empty()) flaw = ShellPath(file_) + " vanished as the host wrote it back";
    } catch (const Common::Error& error) {
      flaw = ShellPath(file_) + " is missing, and the host cannot write it back: " +
             Common::ConvertToUtf8(error.GetText());
    }
  }
  if (!flaw) return;
  const fs::path& kept = KeptCopy();
  throw Failure(WithoutItsCommand(*flaw, file_) + "; the host keeps the key of the secrets in " +
                ShellPath(kept) + ": " + PutBack(kept, file_));
}

bool Secrets::IsInAFile() const {
  return !FlawOf(file_, *key_) || (!kept_.empty() && !FlawOf(kept_, *key_)) ||
         !FlawOf(spare_, *key_);
}

void Secrets::MakeSpare() const {
  try {
    if (FlawOf(spare_, *key_) || !IsItsOwnFile(spare_)) WriteKey(spare_, *key_, Existing::kReplace);
    spareMissed_ = false;
  } catch (const Common::Error& error) {
    if (std::exchange(spareMissed_, true)) return;
    ZQM_LOG_WARNING(
        "%s; the host holds no spare copy of the key of the secrets, so a %s lost while the "
        "host cannot write may take the secrets with it",
        Common::ConvertToUtf8(error.GetText()).c_str(), file_.c_str());
  }
}

void Secrets::PlaceKey(const fs::path& path) const {
  if (FlawOf(spare_, *key_)) {
    WriteKey(path, *key_);
    return;
  }
  MoveKey(spare_, path);
}

const fs::path& Secrets::KeptCopy() const {
  if (!kept_.empty() && !FlawOf(kept_, *key_)) return kept_;
  std::array<unsigned char, kKeptTagSize> tag{};
  Common::GenerateRandom(tag.data(), tag.size(), /*strict=*/false);  // A name, not a secret.
  std::string name = file_.string() + kKeptInfix;
  Common::AppendHexBytes(name, tag);
  const fs::path copy = name;
  PlaceKey(copy);
  if (const std::optional<std::string> flaw = FlawOf(copy, *key_)) {
    throw Failure("cannot keep the key of the secrets in " + ShellPath(copy) + ": " +
                  (flaw->empty() ? "it vanished as it was written" : *flaw));
  }
  return kept_ = copy;
}

std::optional<std::string> Secrets::Get(const std::string& name) const {
  std::optional<std::string> secret;
  const auto open = [&](const Database::Row& row) {
    Bytes box(row.Blob(0).begin(), row.Blob(0).end());
    if (!Transform(kOpen, Key(), name, box)) throw Failure("cannot decrypt the secret " + name);
    secret.emplace(box.begin() + kHeaderSize, box.end());
  };
  database_.Execute("SELECT box FROM secrets WHERE name = ?", {name}, open);
  return secret;
}

void Secrets::Set(const std::string& name, std::string_view secret) {
  Bytes box(kHeaderSize);
  box.insert(box.end(), secret.begin(), secret.end());
  if (RAND_bytes(box.data(), kNonceSize) != 1 || !Transform(kSeal, Key(), name, box)) {
    throw Failure("cannot encrypt the secret " + name);
  }
  database_.Execute("INSERT OR REPLACE INTO secrets VALUES (?, ?)", {name, box});
}

void Secrets::Erase(const std::string& name) {
  database_.Execute("DELETE FROM secrets WHERE name = ?", {name});
}

}  // namespace Host
