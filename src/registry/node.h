// Nodes make the items of one tree shareable between handles and threads.
#pragma once

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "common/thread/lock.h"
#include "common/thread/recursive_mutex.h"
#include "registry/items/item.h"

namespace Common::Registry {

class Node;
class NodeIterator;
using NodePtr = std::shared_ptr<Node>;

// An item's properties, with its node locked for as long as they are held.
struct NodeProps {
  UniqueLock<RecursiveMutex> lock;
  ItemProps* item;
};

// Owns an item and keeps its parent alive. Two opens of one child meet on one node while that is
// held. A deleted key's node is unloaded: it stays, without an item.
//
// Thread-safe. Locks nest from parent to child only.
class Node : public std::enable_shared_from_this<Node> {
 public:
  Node(StringView name, NodePtr parent, std::unique_ptr<Item> item)
      : name_(name), parent_(std::move(parent)), item_(std::move(item)) {}
  ~Node();

  const String& GetName() const { return name_; }
  // The check sees the node locked by the caller, not by this function, which hands the lock back.
  UniqueLock<RecursiveMutex> Lock() ZQM_ACQUIRE(mutex_) ZQM_NO_THREAD_SAFETY_ANALYSIS {
    return UniqueLock(mutex_);
  }

  // Nothing when the node is unloaded, or its item has no properties.
  std::unique_ptr<NodeIterator> CreateIterator();
  std::optional<NodeProps> CreateProps();

  // Opens the child, or creates it when there is none of that name.
  Error TryHoldChild(Sort sort, StringView name, NodePtr& child, bool& existed);

  Error Flush();

 private:
  friend class NodeIterator;
  using ChildId = std::pair<Sort, String>;
  struct Child {
    std::weak_ptr<Node> node;
    std::future<void> closed;  // Ready once the node's item is destroyed.
  };

  bool IsLoaded();
  void Unload();

  NodePtr GetChild(const ChildId& id) const ZQM_REQUIRES(mutex_);
  NodePtr AddChild(const ChildId& id, std::unique_ptr<Item> item) ZQM_REQUIRES(mutex_);
  Error OpenChild(ItemIterator& position, NodePtr& child) ZQM_REQUIRES(mutex_);

  const String name_;
  const NodePtr parent_;
  RecursiveMutex mutex_;
  std::map<ChildId, Child> children_ ZQM_GUARDED_BY(mutex_);
  std::unique_ptr<Item> item_ ZQM_GUARDED_BY(mutex_);
  std::promise<void> closed_;
};

// Walks a node's children. Each operation locks that node for its own duration.
class NodeIterator {
 public:
  NodeIterator(NodePtr parent, std::unique_ptr<ItemIterator> position)
      : parent_(std::move(parent)), position_(std::move(position)) {}

  bool NodeIsValid();
  void NodeNext();
  // These two stay on the current child when it matches.
  void SkipTo(Sort sort);
  bool Find(Sort sort, StringView name);

  Error GetNode(NodePtr& child);
  // Deletes the child and unloads its node with all below it.
  Error Delete();

 private:
  Error CheckCurrent(LineTag where = LineTag::Here()) ZQM_REQUIRES(parent_->mutex_);

  const NodePtr parent_;
  const std::unique_ptr<ItemIterator> position_;
};

// An iterator that stands on the key at that path, or on the key's own value of that name. Null
// for a miss and for any failure on the way.
std::unique_ptr<NodeIterator> FindChild(NodePtr key, Sort sort, StringView path);

}  // namespace Common::Registry
