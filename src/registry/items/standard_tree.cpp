#include "registry/items/standard_tree.h"

#include <algorithm>

#include "common/diagnostics/assert.h"
#include "registry/errors.h"
#include "registry/key_path.h"
#include "registry/messages.h"

namespace Common::Registry {
namespace {

class MemItem : public Item {
 public:
  MemItem(const StandardTree& node, ItemFab& fab) : node_(node), fab_(fab) {}

  std::unique_ptr<ItemIterator> CreateIterator() override {
    return std::make_unique<Iterator>(*this);
  }

  Error CreateSubitem(Sort, StringView, std::unique_ptr<Item>&) override {
    return {kNotAllowed, FixedLevelKey};
  }

 private:
  class Iterator final : public ItemIterator {
   public:
    explicit Iterator(const MemItem& owner) : owner_(owner), child_(owner.node_.children.begin()) {}

    bool IsValid() override { return child_ != owner_.node_.children.end(); }
    void Next() override { ++child_; }
    String GetName() override { return child_->name; }

    Error Open(std::unique_ptr<Item>& item) override {
      if (child_->location) return owner_.fab_.Create(*child_->location, item);
      item = std::make_unique<MemItem>(*child_, owner_.fab_);
      return {};
    }

    Error Delete() override { return {kNotAllowed, FixedLevelKey}; }

   private:
    const MemItem& owner_;
    std::vector<StandardTree>::const_iterator child_;
  };

  const StandardTree& node_;
  ItemFab& fab_;
};

class RootItem final : public MemItem {
 public:
  RootItem(std::unique_ptr<StandardTree> tree, std::unique_ptr<ItemFab> fab)
      : MemItem(*tree, *fab), ownedTree_(std::move(tree)), ownedFab_(std::move(fab)) {}

 private:
  const std::unique_ptr<StandardTree> ownedTree_;
  const std::unique_ptr<ItemFab> ownedFab_;
};

}  // namespace

void AddStorageMapping(StandardTree& tree, StringView path, const StorageLocation& location) {
  ZQM_ASSERT(!tree.IsLeaf());
  const StringView name = TakeFirstName(path);
  ZQM_ASSERT(!name.empty());
  if (path.empty()) {
    tree.children.emplace_back(name).location = location;
    return;
  }
  const auto found = std::ranges::find(tree.children, name, &StandardTree::name);
  AddStorageMapping(found != tree.children.end() ? *found : tree.children.emplace_back(name), path,
                    location);
}

std::unique_ptr<Item> MakeRootItem(StandardTree tree, std::unique_ptr<ItemFab> fab) {
  return std::make_unique<RootItem>(std::make_unique<StandardTree>(std::move(tree)),
                                    std::move(fab));
}

}  // namespace Common::Registry
