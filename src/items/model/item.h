#pragma once

#include <memory>
#include <vector>

#include "items/keys/item_key.h"
#include "por/model/view.h"

namespace Dori::Gxt {

// Something that can be browsed and protected: a machine, a disk, a volume.
class Item : Common::NonCopyable {
 public:
  virtual ~Item() = default;

  virtual ItemKey GetKey() const = 0;
  // Its name among its parent's children.
  virtual Common::String GetPathElement() const = 0;
  virtual Common::String GetDisplayedName() const = 0;
  // Null when it has none. Shared with its clones.
  virtual std::shared_ptr<const Por::View::Unit> GetAttributes() const = 0;
  // Empty for a root.
  virtual std::vector<ItemKey> GetParents() const = 0;
  virtual std::unique_ptr<Item> Clone() const = 0;
};

// Immutable, so any number of threads may read it.
class ReadOnlyItem final : public Item {
 public:
  ReadOnlyItem(ItemKey key, Common::String pathElement, std::vector<ItemKey> parents,
               Common::String displayedName, std::shared_ptr<const Por::View::Unit> attributes)
      : key_(std::move(key)),
        pathElement_(std::move(pathElement)),
        parents_(std::move(parents)),
        displayedName_(std::move(displayedName)),
        attributes_(std::move(attributes)) {}

  ItemKey GetKey() const override { return key_; }
  Common::String GetPathElement() const override { return pathElement_; }
  Common::String GetDisplayedName() const override { return displayedName_; }
  std::shared_ptr<const Por::View::Unit> GetAttributes() const override { return attributes_; }
  std::vector<ItemKey> GetParents() const override { return parents_; }
  std::unique_ptr<Item> Clone() const override {
    return std::make_unique<ReadOnlyItem>(key_, pathElement_, parents_, displayedName_,
                                          attributes_);
  }

 private:
  const ItemKey key_;
  const Common::String pathElement_;
  const std::vector<ItemKey> parents_;
  const Common::String displayedName_;
  const std::shared_ptr<const Por::View::Unit> attributes_;
};

}  // namespace Dori::Gxt
