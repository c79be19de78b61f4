#pragma once

#include <functional>
#include <shared_mutex>
#include <vector>

#include "common/thread/lock.h"
#include "dml/view/view_spec.h"
#include "host/state/database.h"
#include "host/store/object_table.h"

namespace Host {

// The objects of the service: written to the state file, read from memory. Thread-safe; readers
// never wait for the disk. Failures throw Common::Error.
//
// What it keeps it has rebuilt from bytes, so nothing in it points into the plug-in. StoreFront
// offers it to the plug-in; the host's other stand-ins use it directly.
class ObjectStore : Common::NonCopyable {
 public:
  // Changes that are kept together or not at all. Queries do not see them until they are.
  class Transaction {
   public:
    // Replaces the object with the same key and types (see IdentityOf), if there is one.
    void Put(const Por::View::Unit& object);
    // An object that is not there is no error.
    void Erase(const Por::View::Unit& object);
    // Those that the view selects, within its sorting and limit.
    void EraseMatching(const Dml::ViewSpec& view);

   private:
    friend class ObjectStore;
    struct Step {
      std::string identity;
      Row row;  // Without an object for a removal.
      Por::Blob bytes;
    };

    explicit Transaction(ObjectStore& store) : store_(store) {}

    ObjectStore& store_;
    std::vector<Step> steps_;
  };

  // Told of each kept change, in order; one of the two objects may be null. It runs under the
  // store's locks, so it must be quick, and neither throw nor call the store.
  using Observer = std::function<void(const Object& before, const Object& after)>;

  // What a new store starts with; called only for a database that has never held a store.
  using Seed = std::function<std::vector<Object>()>;

  // Loads the objects; a damaged one fails the load. When the database has never held a store,
  // it starts with the seed. The database must outlive the store.
  explicit ObjectStore(Database& database, const Seed& seed = {});

  // True when the database holds a store.
  static bool IsIn(Database& database);

  std::vector<Object> Report(const Dml::ViewSpec& view) const;
  // The objects that match, in the order of creation, and the first of them or null.
  std::vector<Object> FindAll(const Por::View::Unit& pattern) const;
  Object FindFirst(const Por::View::Unit& pattern) const;

  // Runs `changes` while no other writer runs, so it may query the store and write back what it has
  // read. When this returns the changes are on disk; when it throws, nothing has changed.
  void Change(const std::function<void(Transaction&)>& changes);
  void Put(const Por::View::Unit& object);

  // Report and the start of observing as one step, so that no change is missed or seen twice. The
  // observer is told of all changes, whatever the view, for as long as the caller keeps it.
  std::vector<Object> Observe(const Dml::ViewSpec& view, std::weak_ptr<const Observer> observer);

 private:
  void Load();
  std::vector<Row> Select(const Por::View::Unit* pattern) const;
  void Persist(std::vector<Transaction::Step>& steps) ZQM_REQUIRES(writeMutex_);
  void Publish(const std::vector<Transaction::Step>& steps) ZQM_REQUIRES(writeMutex_);
  // The table changes only under writeMutex_ too, so its holder may read it without the other.
  const ObjectTable& TableOfWriter() const ZQM_REQUIRES(writeMutex_) ZQM_NO_THREAD_SAFETY_ANALYSIS {
    return table_;
  }

  Database& database_;

  Common::PlainMutex writeMutex_;  // Taken first.
  std::int64_t lastNumber_ ZQM_GUARDED_BY(writeMutex_) = 0;
  std::int64_t lastStamp_ ZQM_GUARDED_BY(writeMutex_) = 0;

  mutable Common::SharedMutex mutex_;
  ObjectTable table_ ZQM_GUARDED_BY(mutex_);  // Changed under both locks.
  std::vector<std::weak_ptr<const Observer>> observers_ ZQM_GUARDED_BY(mutex_);
};

}  // namespace Host
