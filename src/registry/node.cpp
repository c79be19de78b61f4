#include "registry/node.h"

#include "common/diagnostics/assert.h"
#include "common/text/unicode.h"
#include "registry/errors.h"
#include "registry/key_path.h"
#include "registry/messages.h"

namespace Common::Registry {
namespace {

String Folded(String name) {
  ToUpper(name);
  return name;
}

bool MoveTo(ItemIterator& position, Sort sort, StringView name) {
  const String wanted = Folded(String(name));
  for (; position.IsValid(); position.Next()) {
    if (position.GetSort() == sort && Folded(position.GetName()) == wanted) return true;
  }
  return false;
}

}  // namespace

// Takes no node's lock: a thread that holds the parent's may be waiting for it.
Node::~Node() {
  item_.reset();
  closed_.set_value();
}

std::unique_ptr<NodeIterator> Node::CreateIterator() {
  const auto lock = Lock();
  if (!item_) return nullptr;
  return std::make_unique<NodeIterator>(shared_from_this(), item_->CreateIterator());
}

std::optional<NodeProps> Node::CreateProps() {
  auto lock = Lock();
  ItemProps* const props = item_ ? item_->GetProps() : nullptr;
  if (props == nullptr) return std::nullopt;
  return NodeProps{std::move(lock), props};
}

Error Node::TryHoldChild(Sort sort, StringView name, NodePtr& child, bool& existed) {
  const auto lock = Lock();
  if (!item_) return {kKeyDeleted, DeletedKey};
  const auto position = item_->CreateIterator();
  existed = MoveTo(*position, sort, name);
  if (existed) return OpenChild(*position, child);

  // A new first-level key is not listed before its file is written, but may be open already.
  const ChildId id(sort, name);
  if (NodePtr held = GetChild(id); held && held->IsLoaded()) {
    existed = true;
    child = std::move(held);
    return {};
  }
  std::unique_ptr<Item> item;
  Error error = item_->CreateSubitem(sort, name, item);
  if (error.IsSuccess()) child = AddChild(id, std::move(item));
  return error;
}

Error Node::Flush() {
  const auto lock = Lock();
  return item_ ? item_->Flush() : Error(kKeyDeleted, DeletedKey);
}

bool Node::IsLoaded() {
  const auto lock = Lock();
  return item_ != nullptr;
}

void Node::Unload() {
  const auto lock = Lock();
  if (!item_) return;
  for (const auto& entry : children_) {
    if (const NodePtr child = entry.second.node.lock()) child->Unload();
  }
  item_->MarkDeleted();
  item_.reset();
}

NodePtr Node::GetChild(const ChildId& id) const {
  const auto found = children_.find(id);
  if (found == children_.end()) return nullptr;
  NodePtr child = found->second.node.lock();
  // Another thread may have just released it, and still be writing its file back.
  if (!child) found->second.closed.wait();
  return child;
}

NodePtr Node::AddChild(const ChildId& id, std::unique_ptr<Item> item) {
  auto child = std::make_shared<Node>(id.second, shared_from_this(), std::move(item));
  children_[id] = {child, child->closed_.get_future()};
  return child;
}

Error Node::OpenChild(ItemIterator& position, NodePtr& child) {
  const ChildId id(position.GetSort(), position.GetName());
  child = GetChild(id);
  if (child) return {};
  std::unique_ptr<Item> item;
  Error error = position.Open(item);
  if (error.IsSuccess()) child = AddChild(id, std::move(item));
  return error;
}

bool NodeIterator::NodeIsValid() {
  const auto lock = parent_->Lock();
  return parent_->item_ && position_->IsValid();
}

void NodeIterator::NodeNext() {
  const auto lock = parent_->Lock();
  if (NodeIsValid()) position_->Next();
}

void NodeIterator::SkipTo(Sort sort) {
  const auto lock = parent_->Lock();
  while (NodeIsValid() && position_->GetSort() != sort) position_->Next();
}

bool NodeIterator::Find(Sort sort, StringView name) {
  const auto lock = parent_->Lock();
  return parent_->item_ && MoveTo(*position_, sort, name);
}

Error NodeIterator::GetNode(NodePtr& child) {
  const auto lock = parent_->Lock();
  NodePtr opened;
  Error error = CheckCurrent();
  if (error.IsSuccess()) error = parent_->OpenChild(*position_, opened);
  if (error.IsFailure()) return error;
  if (!opened->IsLoaded()) return {kChildDeleted, DeletedKey};
  child = std::move(opened);
  return {};
}

Error NodeIterator::Delete() {
  const auto lock = parent_->Lock();
  if (Error error = CheckCurrent(); error.IsFailure()) return error;
  const NodePtr child = parent_->GetChild({position_->GetSort(), position_->GetName()});
  if (child && !child->IsLoaded()) return {kKeyDeleted, DeletedKey};
  // Only a delete that happened may cost the open handles their unsaved changes.
  Error error = position_->Delete();
  if (child && error.IsSuccess()) child->Unload();
  return error;
}

// Comes before the cache is asked, which may hold a newer child of the same name.
Error NodeIterator::CheckCurrent(LineTag where) {
  if (!parent_->item_) return {kKeyDeleted, DeletedKey, where};
  if (!position_->IsValid() || position_->IsGone()) return {kElementGone, DeletedKey, where};
  return {};
}

std::unique_ptr<NodeIterator> FindChild(NodePtr key, Sort sort, StringView path) {
  while (true) {
    const StringView name = TakeFirstName(path);
    ZQM_ASSERT(!name.empty());
    if (!path.empty() && sort == Sort::Value) return nullptr;
    auto position = key->CreateIterator();
    if (!position || !position->Find(sort, name)) return nullptr;
    if (path.empty()) return position;
    if (position->GetNode(key).IsFailure()) return nullptr;
  }
}

}  // namespace Common::Registry
