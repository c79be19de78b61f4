#pragma once

#include <compare>
#include <string>
#include <utility>

#include "common/guid.h"
#include "common/non_copyable.h"
#include "common/text/string.h"

namespace Dori::Gxt {

// A text that qualifies a key. It may hold any bytes.
// A plain value: any thread may read it while no thread changes it.
class ItemKeyTag {
 public:
  ItemKeyTag() = default;
  ItemKeyTag(const Common::Guid& id, std::string value) : id_(id), value_(std::move(value)) {}

  Common::Guid GetID() const { return id_; }
  const std::string& GetValue() const { return value_; }

 private:
  Common::Guid id_;
  std::string value_;
};

// Called on the thread that walks the tags, within the call.
class ItemKeyTagConsumer : Common::NonCopyable {
 public:
  virtual ~ItemKeyTagConsumer() = default;
  // True stops the enumeration.
  virtual bool Process(const ItemKeyTag& tag) = 0;
};

// The identity of an item: its type, its id among the items of that type, and at most one tag for
// each GUID. A plain value.
// Any thread may read it while no thread changes it.
class ItemKey {
 public:
  ItemKey() = default;
  ItemKey(Common::String localId, std::string itemType)
      : itemType_(std::move(itemType)), localId_(std::move(localId)) {}

  const Common::String& GetLocalID() const { return localId_; }
  const std::string& GetItemType() const { return itemType_; }

  // False, with the old value kept, when the key has a tag of that GUID. To replace, remove first.
  bool SetTag(const ItemKeyTag& tag);
  // These two are false, and change nothing, when there is no such tag.
  bool GetTag(const Common::Guid& id, ItemKeyTag& out) const;
  bool RemoveTag(const Common::Guid& id);
  // In ascending order of the GUIDs.
  void ForEachTag(ItemKeyTagConsumer& consumer) const;

  // By type, then by local id, then by the encoded tags.
  friend std::strong_ordering operator<=>(const ItemKey&, const ItemKey&) = default;

 private:
  std::string itemType_;
  Common::String localId_;
  // "#GUID{value}" for each tag, in ascending order. In a value, every byte from the first "#", "{"
  // or "}" on is doubled. The order of keys is defined on this text.
  std::string tags_;
};

}  // namespace Dori::Gxt
