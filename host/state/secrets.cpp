#include "host/state/secrets.h"

#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "common/diagnostics/log.h"
#include "host/errors.h"

namespace Host {
namespace {

// A sealed secret is a random nonce, the tag, and the bytes under AES-256-GCM with the name as
// associated data.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr std::size_t kHeaderSize = kNonceSize + kTagSize;

using Bytes = std::vector<std::uint8_t>;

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

}  // namespace

// Only a store without secrets, which no other key could open, may go without its key until the
// first secret makes one.
Secrets::Secrets(StateFolder& state)
    : database_(state.GetDatabase()), file_(state.Path() / kSecretsKeyFile) {
  std::optional<SecretKey> key = LoadKey(file_);
  const std::string folder = state.Path().string();
  const bool none = CountSecrets(database_) == 0;
  if (!none && !key) {
    throw Failure(file_.string() +
                  ", the key of the secrets in the state file, is missing; put it back, or "
                  "remove " +
                  folder + " to start afresh");
  }
  // A secret may be damaged on its own, but a key that opens none of them belongs elsewhere.
  bool opened = none;
  if (!none) {
    database_.Execute("SELECT name, box FROM secrets", {}, [&](const Database::Row& row) {
      Bytes box(row.Blob(1).begin(), row.Blob(1).end());
      opened = opened || Transform(kOpen, *key, std::string(row.Text(0)), box);
    });
  }
  if (!opened) {
    throw Failure("the secrets in the state file do not open with " + file_.string() +
                  "; put back the key that they were made with, or remove " + folder +
                  " to start afresh");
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
  } catch (const Common::Error& error) {
    ZQM_LOG_ERROR("%s", Common::ConvertToUtf8(error.GetText()).c_str());
  }
}

bool Secrets::MakeKey() {
  const Common::ScopedLock lock(mutex_);
  if (key_) return false;
  key_ = LoadOrCreateKeyFile(file_);
  return true;
}

SecretKey Secrets::Key() const {
  const Common::ScopedLock lock(mutex_);
  if (!key_) key_ = LoadOrCreateKeyFile(file_);
  return *key_;
}

void Secrets::KeepKeyFile() const {
  std::optional<SecretKey> found = LoadKey(file_);
  if (!found) {
    WriteKey(file_, *key_);
    found = LoadKey(file_);
    ZQM_LOG_WARNING(
        "%s, the key of the secrets, was missing; the host wrote back the key that it "
        "holds",
        file_.c_str());
  }
  if (found != key_) {
    const std::string line =
        file_.string() +
        " holds another key than the one that the secrets in the state file are sealed with, "
        "which the host holds; remove that file, and the host writes its key back";
    ZQM_LOG_ERROR("%s", line.c_str());
    throw Failure(line);
  }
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
