#pragma once

#include <memory>
#include <string>
#include <vector>

#include "por/model/view.h"

namespace Dori::Gxt {

// One kind of item. Immutable, so any number of threads may read it.
class ItemType {
 public:
  ItemType(std::string id, std::vector<std::string> parentTypes,
           std::shared_ptr<const Por::View::Unit> extensions)
      : id_(std::move(id)),
        parentTypes_(std::move(parentTypes)),
        extensions_(std::move(extensions)) {}

  // What the keys of its items carry as their type.
  const std::string& GetID() const { return id_; }
  const std::vector<std::string>& GetParentTypes() const { return parentTypes_; }
  // A composite with one property for each of the type's settings; null when there are none.
  const std::shared_ptr<const Por::View::Unit>& GetExtensions() const { return extensions_; }

 private:
  std::string id_;
  std::vector<std::string> parentTypes_;
  std::shared_ptr<const Por::View::Unit> extensions_;
};

// The setting "IsProxied"; false unless it is a boolean. Throws Por::kTypeMismatch for extensions
// that are no composite.
bool IsProxiedType(const ItemType& type);

}  // namespace Dori::Gxt
