#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "common/non_copyable.h"
#include "common/thread/lock.h"
#include "common/thread/recursive_mutex.h"
#include "host/state/own_files.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Host {

// What a refusal calls the state file and the files that SQLite keeps beside it.
inline constexpr FileKind kStateFileKind = "the state file";

// One SQLite file, readable by its owner only. A change is on disk when the call that made it, or
// the outermost transaction around it, returns; a statement that would write fails once the file
// has left its path, since what it wrote would be lost. Thread-safe. Failures throw Common::Error.
//
//   database.Execute("INSERT INTO notes VALUES (?, ?)", {id, text});
class Database : Common::NonCopyable {
 public:
  using Bytes = std::span<const std::uint8_t>;
  using Parameters = std::initializer_list<std::variant<std::int64_t, std::string_view, Bytes>>;

  // The columns, counted from 0. The views are valid during the callback only.
  class Row {
   public:
    explicit Row(sqlite3_stmt* statement) : statement_(statement) {}

    std::int64_t Integer(int column) const;
    std::string_view Text(int column) const;
    Bytes Blob(int column) const;

   private:
    sqlite3_stmt* statement_;
  };

  // Held, the database writes nothing until AllowWrites: a statement that would write fails,
  // nothing is made beside the file, and closing leaves the file and its log byte for byte as they
  // were, even the log of a crash, and the folder with the same entries and times.
  enum class Writes { kAllowed, kHeld };

  // Creates the file if there is none. Refuses a file, or one that SQLite keeps beside it, that is
  // not the running user's alone.
  explicit Database(const std::filesystem::path& file, Writes writes = Writes::kAllowed);
  ~Database();

  // Ends the hold, and makes the tables that waited for it.
  void AllowWrites();
  bool AllowsWrites() const;

  // Runs `guard` before each statement that would write, once writes are allowed; what it throws
  // fails the statement. It runs under the database's lock, and must not use the database. An empty
  // one removes it.
  void SetWriteGuard(std::function<void()> guard);

  // Runs `create`, a "CREATE TABLE IF NOT EXISTS" statement, now or when the hold ends. While it
  // is held, what reads the table asks HasTable first.
  void EnsureTable(const char* create);
  bool HasTable(std::string_view name);

  // Runs one statement and hands each row of its result to `onRow`.
  void Execute(const char* sql, Parameters parameters = {},
               const std::function<void(const Row&)>& onRow = {});

  // Keeps all that `changes` executes, or none of it if it throws. Other threads wait meanwhile.
  // Transactions nest.
  void Transact(const std::function<void()>& changes);

 private:
  // Opens the connection, or opens it again, to read the file as it lies or to write.
  void Connect(bool asItLies) ZQM_REQUIRES(mutex_);
  void Check(int result) const ZQM_REQUIRES(mutex_);
  void CheckInPlace() const;
  void Hold(bool held);

  const std::filesystem::path file_;
  const FileId id_;
  mutable Common::RecursiveMutex mutex_;
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection_ ZQM_GUARDED_BY(mutex_);
  std::vector<const char*> waitingTables_ ZQM_GUARDED_BY(mutex_);
  bool held_ ZQM_GUARDED_BY(mutex_) = false;
  std::function<void()> guard_ ZQM_GUARDED_BY(mutex_);
  bool asItLies_ ZQM_GUARDED_BY(mutex_) = false;  // Read-only, until writes are allowed.
};

}  // namespace Host
