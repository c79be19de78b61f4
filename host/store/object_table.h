#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "por/model/view.h"

namespace Host {

// A stored object. It is never changed, and so may be read by any thread for as long as it is held.
using Object = std::shared_ptr<const Por::View::Unit>;

struct Row {
  std::int64_t number = 0;  // In the order of creation; a replacement keeps it.
  std::int64_t stamp = 0;   // Of the last write, in nanoseconds since 1970; never the same twice.
  Object object;
};

inline constexpr Por::Title kIdProperty = "ID";

// The unit marked as the primary key, else the property "ID", else a nil.
const Por::View::Unit& KeyOf(const Por::View::Unit& object);

// Equal for two objects when one replaces the other: they have the same key and the same types.
std::string IdentityOf(const Por::View::Unit& object);

// The objects in memory, indexed by identity, by type, by "ID" and by each GUID directly below the
// root. Nothing locks.
class ObjectTable {
 public:
  // Null when there is none.
  const Row* Find(const std::string& identity) const;

  // The rows whose objects match, in the order of creation. A null pattern matches all. Throws what
  // Por::MatchPattern throws.
  std::vector<Row> Select(const Por::View::Unit* pattern) const;

  // Adds or replaces the row; one without an object removes it.
  void Apply(const std::string& identity, const Row& row);

 private:
  using Rows = std::map<std::int64_t, const Row*>;

  std::unordered_map<std::string, Row> rows_;
  std::unordered_map<std::string, Rows> index_;
};

}  // namespace Host
