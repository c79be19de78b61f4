#include "registry/handles_impl.h"

#include <stdexcept>

#include "common/diagnostics/assert.h"
#include "registry/errors.h"
#include "registry/key_path.h"
#include "registry/messages.h"
#include "registry/storage/key_document.h"
#include "registry/value_text.h"

namespace Common::Registry {
namespace {

StringView Required(const char16_t* name) {
  if (!ZQM_VERIFY(name)) throw std::invalid_argument("A registry name or path is null.");
  return name;
}

Error Store(Node& node, StringView type, StringView text) {
  const auto props = node.CreateProps();
  if (!props) return {kBadValue, DeletedKey};
  props->item->Set(kTypeAttribute, type, text);
  return {};
}

class RegValueImpl final : public RegValue {
 public:
  explicit RegValueImpl(NodePtr node) : node_(std::move(node)) {}

  Error GetValue(Data& data) override {
    const auto props = node_->CreateProps();
    if (!props) return {kBadValue, DeletedKey};
    return Deserialize(props->item->GetProperty(kTypeAttribute), props->item->GetText(), data);
  }

  Error SetValue(const Data& data) override {
    return Store(*node_, GetTypeTag(data), Serialize(data));
  }

  Error GetName(String& name) override {
    name = node_->GetName();
    return {};
  }

 private:
  const NodePtr node_;
};

template <typename Handle, typename HandleImpl, Sort kSort>
class IteratorImpl final : public RegKey::Iterator<Handle> {
 public:
  static std::unique_ptr<IteratorImpl> Over(Node& key) {
    auto position = key.CreateIterator();
    return position ? std::make_unique<IteratorImpl>(std::move(position)) : nullptr;
  }

  explicit IteratorImpl(std::unique_ptr<NodeIterator> position) : position_(std::move(position)) {
    position_->SkipTo(kSort);
  }

  void Next() override {
    position_->NodeNext();
    position_->SkipTo(kSort);
  }

  bool IsValid() override { return position_->NodeIsValid(); }

  std::unique_ptr<Handle> Get() override {
    NodePtr node;
    if (position_->GetNode(node).IsFailure()) return nullptr;
    return std::make_unique<HandleImpl>(std::move(node));
  }

 private:
  const std::unique_ptr<NodeIterator> position_;
};

class RegKeyImpl final : public RegKey {
 public:
  explicit RegKeyImpl(NodePtr node) : node_(std::move(node)) {}

  Error GetName(String& name) override {
    name = node_->GetName();
    return {};
  }

  std::unique_ptr<ValueIterator> GetValueIterator() override {
    return IteratorImpl<RegValue, RegValueImpl, Sort::Value>::Over(*node_);
  }

  std::unique_ptr<KeyIterator> GetKeyIterator() override {
    return IteratorImpl<RegKey, RegKeyImpl, Sort::Key>::Over(*node_);
  }

  Error CreateValue(const char16_t* name, std::unique_ptr<RegValue>& value) override {
    NodePtr child;
    Error error = HoldValue(Required(name), child);
    if (error.IsSuccess()) value = std::make_unique<RegValueImpl>(std::move(child));
    return error;
  }

  Error OpenValue(const char16_t* name, std::unique_ptr<RegValue>& value) override {
    const auto found = FindChild(node_, Sort::Value, Required(name));
    return found ? Open<RegValueImpl>(*found, value) : ValueNotFound(name);
  }

  Error DeleteValue(const char16_t* name) override {
    const auto found = FindChild(node_, Sort::Value, Required(name));
    if (!found) return ValueNotFound(name);
    NodePtr child;
    if (Error error = found->GetNode(child); error.IsFailure()) return error;
    if (!child->CreateProps()) return {kBadValue, DeletedKey, {{"Value", StringView(name)}}};
    return found->Delete();
  }

  Error CreateSubkey(const char16_t* path, std::unique_ptr<RegKey>& key) override {
    NodePtr current = node_;
    StringView rest = Required(path);
    do {
      NodePtr child;
      bool existed = false;
      Error error = current->TryHoldChild(Sort::Key, TakeFirstName(rest), child, existed);
      if (error.IsFailure()) return error;
      current = std::move(child);
    } while (!rest.empty());
    key = MakeKeyHandle(std::move(current));
    return {};
  }

  Error OpenSubkey(const char16_t* path, std::unique_ptr<RegKey>& key) override {
    const auto found = FindChild(node_, Sort::Key, Required(path));
    return found ? Open<RegKeyImpl>(*found, key) : KeyNotFound(path);
  }

  Error DeleteSubkey(const char16_t* path) override {
    const auto found = FindChild(node_, Sort::Key, Required(path));
    return found ? found->Delete() : KeyNotFound(path);
  }

  Error Flush() override { return node_->Flush(); }

 private:
  static Error KeyNotFound(StringView path, LineTag where = LineTag::Here()) {
    return {kKeyNotFound, KeyNotFoundKey, {{"Key", path}}, where};
  }

  static Error ValueNotFound(StringView name, LineTag where = LineTag::Here()) {
    return {kValueNotFound, ValueNotFoundKey, {{"Value", name}}, where};
  }

  template <typename HandleImpl, typename Handle>
  static Error Open(NodeIterator& found, std::unique_ptr<Handle>& handle) {
    NodePtr node;
    Error error = found.GetNode(node);
    if (error.IsSuccess()) handle = std::make_unique<HandleImpl>(std::move(node));
    return error;
  }

  // Under the key's lock, or a new value's first content could overwrite another thread's.
  Error HoldValue(StringView name, NodePtr& child) {
    const auto lock = node_->Lock();
    bool existed = false;
    Error error = node_->TryHoldChild(Sort::Value, name, child, existed);
    if (error.IsFailure()) return error;
    if (!existed) return Store(*child, GetTypeTag(String()), u"");
    return child->CreateProps() ? Error() : Error(kBadValue, DeletedKey);
  }

  const NodePtr node_;
};

}  // namespace

std::unique_ptr<RegKey> MakeKeyHandle(NodePtr node) {
  return std::make_unique<RegKeyImpl>(std::move(node));
}

}  // namespace Common::Registry
