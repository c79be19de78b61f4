// Formats give items and item types their human names; patterns recognise them in what a person has
// typed. None keeps a reference to what it is given.
//
// Not thread-safe: a format or pattern is used by one thread at a time.
#pragma once

#include "items/human_path/display_name_mode.h"

namespace Dori::Human {

class TypeFormat : Common::NonCopyable {
 public:
  virtual ~TypeFormat() = default;
  virtual Common::String Format(const Gxt::ItemType& type) const = 0;
};

class ItemFormat : Common::NonCopyable {
 public:
  virtual ~ItemFormat() = default;
  // One element of a path.
  virtual Common::String Format(const Gxt::Item& item) const = 0;
};

class TypeResolvePattern : Common::NonCopyable {
 public:
  virtual ~TypeResolvePattern() = default;
  virtual bool Match(const Gxt::ItemType& type) const = 0;
};

// Is offered the items of a route, from its root on. The route has the pattern's path when each
// item has matched and the pattern is then complete.
class ItemResolvePattern : Common::NonCopyable {
 public:
  virtual ~ItemResolvePattern() = default;
  // Consumes what one of the item's names matches; see PathElementsMatcher. False changes nothing.
  // Throws Por::kTypeMismatch for attributes that are no composite.
  virtual bool Match(const Gxt::Item& item) = 0;
  virtual bool IsComplete() const = 0;
};

class Factory : Common::NonCopyable {
 public:
  virtual ~Factory() = default;

  virtual std::unique_ptr<TypeResolvePattern> CreateTypeResolvePattern(
      const Common::String& name) const = 0;
  virtual std::unique_ptr<ItemResolvePattern> CreateItemResolvePattern(
      const Common::String& path, DisplayNameMode mode) const = 0;
  virtual std::unique_ptr<TypeFormat> CreateTypeFormat() const = 0;
  virtual std::unique_ptr<ItemFormat> CreateItemFormat(DisplayNameMode mode) const = 0;
};

}  // namespace Dori::Human
