#include "host/state/database.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>

#include <sqlite3.h>

#include "common/diagnostics/log.h"
#include "common/text/hex.h"
#include "common/text/strings.h"
#include "common/thread/lock.h"
#include "host/errors.h"
#include "host/state/sqlite_files.h"

namespace Host {
namespace {

// SQLite would bind NULL for the null pointer of an empty view.
int Bind(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
}

int Bind(sqlite3_stmt* statement, int index, Database::Bytes bytes) {
  return bytes.empty()
             ? sqlite3_bind_zeroblob(statement, index, 0)
             : sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_STATIC);
}

int Bind(sqlite3_stmt* statement, int index, std::int64_t number) {
  return sqlite3_bind_int64(statement, index, number);
}

std::filesystem::path LogOf(const std::filesystem::path& file) { return file.string() + "-wal"; }

// What the path in a URI may hold as it stands beside letters and digits: SQLite's reader of a URI
// ends the path at "?" or "#" and decodes "%NN", so every other byte is percent-encoded.
constexpr std::string_view kUnescapedInUri = "/._-";

// The URI that opens the file read-only as it lies: without a log or locks, as a file that nothing
// changes.
std::string AsItLies(const std::filesystem::path& file) {
  std::string uri = "file://";
  for (const char c : std::filesystem::absolute(file).string()) {
    if (Common::IsAsciiLetter(c) || Common::IsAsciiDigit(c) ||
        kUnescapedInUri.find(c) != kUnescapedInUri.npos) {
      uri += c;
    } else {
      uri += '%';
      Common::AppendHexByte(uri, static_cast<unsigned char>(c));
    }
  }
  return uri + "?immutable=1";
}

// SQLite opens these beside the file when it finds them, and gives a new one the file's
// permissions.
FileId OpenStateFile(const std::filesystem::path& file) {
  for (const char* const companion : {"-wal", "-shm"}) {
    OpenOwnFile(file.string() + companion, O_RDONLY, kStateFileKind);
  }
  return OpenOwnFile(file, O_RDWR, kStateFileKind, /*create=*/true).id;
}

}  // namespace

std::int64_t Database::Row::Integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string_view Database::Row::Text(int column) const {
  const Bytes bytes = Blob(column);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Database::Bytes Database::Row::Blob(int column) const {
  const auto* const data =
      static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  return {data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

Database::Database(const std::filesystem::path& file, Writes writes)
    : file_(file), id_(OpenStateFile(file)), connection_(nullptr, sqlite3_close) {
  const Common::ScopedLock lock(mutex_);
  // SQLite makes a log to read a file in the log's mode where it has none, unless it reads the file
  // as it lies; a log that is there, as a crash leaves it, holds what the file lacks.
  Connect(writes == Writes::kHeld && access(LogOf(file).c_str(), F_OK) != 0);
  if (writes == Writes::kHeld) {
    Hold(true);
  } else {
    AllowWrites();
  }
}

Database::~Database() {
  const Common::ScopedLock lock(mutex_);
  connection_.reset();
}

void Database::Connect(bool asItLies) {
  connection_.reset();
  asItLies_ = asItLies;
  const std::string name = asItLies ? AsItLies(file_) : file_.string();
  const int flags = asItLies ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
  sqlite3* connection = nullptr;
  const int result =
      sqlite3_open_v2(name.c_str(), &connection, flags | SQLITE_OPEN_NOMUTEX, StateFileSystem());
  connection_.reset(connection);
  Check(result);
  // Exclusive locking lets the log do without a shared-memory file; it is set before anything is
  // read. A file in the log's mode opens in it, so only a new one needs the switch, which writes.
  Execute("PRAGMA locking_mode = EXCLUSIVE");
  Execute("PRAGMA synchronous = FULL");
}

void Database::AllowWrites() {
  const Common::ScopedLock lock(mutex_);
  if (asItLies_) Connect(false);
  Hold(false);
  Execute("PRAGMA journal_mode = WAL");
  for (const char* const create : std::exchange(waitingTables_, {})) Execute(create);
}

bool Database::AllowsWrites() const {
  const Common::ScopedLock lock(mutex_);
  return !held_;
}

void Database::SetWriteGuard(std::function<void()> guard) {
  const Common::ScopedLock lock(mutex_);
  guard_ = std::move(guard);
}

void Database::Hold(bool held) {
  const Common::ScopedLock lock(mutex_);
  held_ = held;
  // SQLite writes the log into the file when the last connection closes, and then removes it.
  Check(sqlite3_db_config(connection_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, held ? 1 : 0,
                          nullptr));
  Execute(held ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
}

void Database::EnsureTable(const char* create) {
  const Common::ScopedLock lock(mutex_);
  if (held_) {
    waitingTables_.push_back(create);
  } else {
    Execute(create);
  }
}

bool Database::HasTable(std::string_view name) {
  bool exists = false;
  Execute("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?", {name},
          [&exists](const Row&) { exists = true; });
  return exists;
}

void Database::Execute(const char* sql, Parameters parameters,
                       const std::function<void(const Row&)>& onRow) {
  const Common::ScopedLock lock(mutex_);
  sqlite3_stmt* statement = nullptr;
  Check(sqlite3_prepare_v2(connection_.get(), sql, -1, &statement, nullptr));
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(statement, sqlite3_finalize);
  if (sqlite3_stmt_readonly(statement) == 0) {
    CheckInPlace();
    if (!held_ && guard_) guard_();
  }

  int index = 0;
  for (const auto& parameter : parameters) {
    Check(std::visit([&](auto value) { return Bind(statement, ++index, value); }, parameter));
  }
  int result = SQLITE_OK;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    if (onRow) onRow(Row(statement));
  }
  Check(result);
}

void Database::Transact(const std::function<void()>& changes) {
  const Common::ScopedLock lock(mutex_);
  Execute("SAVEPOINT changes");
  try {
    changes();
    Execute("RELEASE changes");
  } catch (...) {
    // This fails, harmlessly, where SQLite has rolled back by itself, as on a full disk.
    sqlite3_exec(connection_.get(), "ROLLBACK TO changes; RELEASE changes", nullptr, nullptr,
                 nullptr);
    throw;
  }
}

void Database::CheckInPlace() const {
  const Presence presence = FindFile(file_, id_);
  if (presence == Presence::kInPlace) return;
  const std::string line =
      "the state file " + ShellPath(file_) +
      (presence == Presence::kMissing ? " was removed" : " was replaced") +
      " while the host ran, so no change can be kept; " +
      (presence == Presence::kMissing ? "stop the host, then put the file back, or remove " +
                                            ShellPath(file_.parent_path()) + " to start afresh"
                                      : "restart the host to serve the file in its place");
  ZQM_LOG_ERROR("%s", line.c_str());
  throw Failure(line);
}

void Database::Check(int result) const {
  if (result == SQLITE_OK || result == SQLITE_DONE) return;
  throw Failure(ShellPath(file_) + ": " + sqlite3_errmsg(connection_.get()));
}

}  // namespace Host
