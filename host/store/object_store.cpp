#include "host/store/object_store.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>

#include "common/thread/lock.h"
#include "host/errors.h"
#include "host/store/view_options.h"
#include "por/builder/blob_walking_route.h"

namespace Host {
namespace {

Object Decode(std::span<const std::uint8_t> bytes) {
  return Por::Util::BuildUnitFromRoute(bytes, Por::GetInMemoryUnitFactory());
}

std::int64_t NanosecondsNow() {
  return std::chrono::nanoseconds(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

void ObjectStore::Transaction::Put(const Por::View::Unit& object) {
  Por::Blob bytes = Por::Util::WriteRoute(object);
  Object copy = Decode(bytes);
  steps_.push_back({IdentityOf(*copy), {.object = copy}, std::move(bytes)});
}

void ObjectStore::Transaction::Erase(const Por::View::Unit& object) {
  steps_.push_back({IdentityOf(object), {}, {}});
}

void ObjectStore::Transaction::EraseMatching(const Dml::ViewSpec& view) {
  std::vector<Row> rows = store_.Select(view.pattern.get());
  SortAndLimit(rows, view);
  for (const Row& row : rows) Erase(*row.object);
}

bool ObjectStore::IsIn(Database& database) {
  bool exists = false;
  database.Execute("SELECT 1 FROM sqlite_schema WHERE name = 'objects'", {},
                   [&exists](const auto&) { exists = true; });
  return exists;
}

ObjectStore::ObjectStore(Database& database, const Seed& seed) : database_(database) {
  bool seeded = false;
  // One transaction, so that a store whose seed failed is still new at the next start. No other
  // thread sees the store before it is made, so neither lock is needed.
  database_.Transact([&]() ZQM_NO_THREAD_SAFETY_ANALYSIS {
    if (IsIn(database_)) return;
    database_.Execute(
        "CREATE TABLE objects (number INTEGER PRIMARY KEY, stamp INTEGER NOT NULL, unit BLOB NOT "
        "NULL)");
    Transaction first(*this);
    if (seed) {
      for (const Object& object : seed()) first.Put(*object);
    }
    Persist(first.steps_);
    seeded = seed != nullptr;
  });
  Load();
  // Reading and storing a seed frees far more than the store keeps, scattered among what it keeps,
  // and the allocator would hold those pages for good.
  if (seeded) malloc_trim(0);
}

void ObjectStore::Load() {
  database_.Execute(
      "SELECT number, stamp, unit FROM objects", {},
      // Only while the store is made.
      [this](const Database::Row& stored) ZQM_NO_THREAD_SAFETY_ANALYSIS {
        Row row{stored.Integer(0), stored.Integer(1), {}};
        try {
          row.object = Decode(stored.Blob(2));
        } catch (const Common::Error&) {
          row.object = nullptr;
        }
        if (!row.object)
          throw Failure("object " + std::to_string(row.number) + " of the state file is damaged");
        table_.Apply(IdentityOf(*row.object), row);
        lastNumber_ = std::max(lastNumber_, row.number);
        lastStamp_ = std::max(lastStamp_, row.stamp);
      });
}

std::vector<Object> ObjectStore::Report(const Dml::ViewSpec& view) const {
  return MakeReport(Select(view.pattern.get()), view);
}

std::vector<Object> ObjectStore::FindAll(const Por::View::Unit& pattern) const {
  return MakeReport(Select(&pattern), {});
}

Object ObjectStore::FindFirst(const Por::View::Unit& pattern) const {
  const std::vector<Row> rows = Select(&pattern);
  return rows.empty() ? nullptr : rows.front().object;
}

void ObjectStore::Change(const std::function<void(Transaction&)>& changes) {
  const Common::ScopedLock lock(writeMutex_);
  Transaction transaction(*this);
  changes(transaction);
  if (transaction.steps_.empty()) return;
  database_.Transact([&]() ZQM_REQUIRES(writeMutex_) { Persist(transaction.steps_); });
  Publish(transaction.steps_);
}

void ObjectStore::Put(const Por::View::Unit& object) {
  Change([&object](Transaction& transaction) { transaction.Put(object); });
}

std::vector<Object> ObjectStore::Observe(const Dml::ViewSpec& view,
                                         std::weak_ptr<const Observer> observer) {
  Common::UniqueLock lock(mutex_);
  std::vector<Row> rows = table_.Select(view.pattern.get());
  std::erase_if(observers_, [](const auto& other) { return other.expired(); });
  observers_.push_back(std::move(observer));
  lock.unlock();
  return MakeReport(std::move(rows), view);
}

std::vector<Row> ObjectStore::Select(const Por::View::Unit* pattern) const {
  const Common::SharedLock lock(mutex_);
  return table_.Select(pattern);
}

// Also gives each step its row's number and stamp.
void ObjectStore::Persist(std::vector<Transaction::Step>& steps) {
  std::unordered_map<std::string, std::int64_t> newNumbers;
  for (auto& [identity, row, bytes] : steps) {
    const Row* stored = TableOfWriter().Find(identity);
    row.number = stored != nullptr ? stored->number
                                   : newNumbers.try_emplace(identity, ++lastNumber_).first->second;
    row.stamp = lastStamp_ = std::max(lastStamp_ + 1, NanosecondsNow());
    if (row.object) {
      database_.Execute("INSERT OR REPLACE INTO objects VALUES (?, ?, ?)",
                        {row.number, row.stamp, bytes});
    } else {
      database_.Execute("DELETE FROM objects WHERE number = ?", {row.number});
    }
  }
}

void ObjectStore::Publish(const std::vector<Transaction::Step>& steps) {
  const Common::ScopedLock lock(mutex_);
  for (const auto& [identity, row, bytes] : steps) {
    const Row* stored = table_.Find(identity);
    const Object before = stored != nullptr ? stored->object : nullptr;
    table_.Apply(identity, row);
    for (const auto& weak : observers_) {
      if (const auto observer = weak.lock()) (*observer)(before, row.object);
    }
  }
}

}  // namespace Host
