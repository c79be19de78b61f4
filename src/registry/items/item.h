// An item is one thing of the storage seen as a key or a value: a level of the fixed mapping, a
// directory, a key file, or an element in one. It is called under the lock of its node.
#pragma once

#include <memory>
#include <string_view>

#include "common/error/error.h"
#include "common/non_copyable.h"
#include "common/text/string.h"

namespace Common::Registry {

enum class Sort { Key, Value };

class Item;

// Starts on an item's first child and is used only while that item lives. Everything but IsValid
// needs it to stand on a child.
class ItemIterator : NonCopyable {
 public:
  virtual ~ItemIterator() = default;
  virtual bool IsValid() = 0;
  virtual void Next() = 0;
  virtual String GetName() = 0;
  virtual Sort GetSort() { return Sort::Key; }
  // Whether the child has been deleted since the iterator came to it. The next two need it there.
  virtual bool IsGone() { return false; }
  virtual Error Open(std::unique_ptr<Item>& item) = 0;
  virtual Error Delete() = 0;
};

// What is absent reads as the empty text.
class ItemProps {
 public:
  virtual String GetProperty(std::string_view name) = 0;
  virtual String GetText() = 0;
  // Sets a property and the text in one step, so that no write-back sees one without the other.
  virtual void Set(std::string_view property, StringView value, StringView text) = 0;

 protected:
  ~ItemProps() = default;
};

class Item : NonCopyable {
 public:
  virtual ~Item() = default;
  virtual std::unique_ptr<ItemIterator> CreateIterator() = 0;
  // Null when the item has none. They live as long as the item.
  virtual ItemProps* GetProps() { return nullptr; }
  // The caller has made sure that there is no such child.
  virtual Error CreateSubitem(Sort sort, StringView name, std::unique_ptr<Item>& item) = 0;
  // Writes back the file that the item lies in.
  virtual Error Flush() { return {}; }
  // The item is about to be destroyed with its key and must write nothing back.
  virtual void MarkDeleted() {}
};

// A directory whose key N is the file prefix + N + suffix.
struct StorageLocation {
  String directory;
  String prefix;
  String suffix;
};

class ItemFab {
 public:
  virtual ~ItemFab() = default;
  // Thread-safe.
  virtual Error Create(const StorageLocation& location, std::unique_ptr<Item>& item) = 0;
};

}  // namespace Common::Registry
