#pragma once

#include "items/human_path/factory.h"

namespace Dori::Human {

// A format writes the first alternative name, and a pattern accepts any of them. Beyond that:
//
//                      is written, without one, as      is also recognised by
//   a type             its id                           nothing
//   an item, mode on   its displayed name               its displayed name
//   an item, mode off  its path element                 its path element, if it has no other name
//
// With the mode on, a GUID is not written as a name. Case matters unless the item's
// "CaseSensitiveResolveFlag" is false.
// Stateless, so any thread may use it.
class BasicFactory final : public Factory {
 public:
  std::unique_ptr<TypeResolvePattern> CreateTypeResolvePattern(
      const Common::String& name) const override;
  std::unique_ptr<ItemResolvePattern> CreateItemResolvePattern(const Common::String& path,
                                                               DisplayNameMode mode) const override;
  std::unique_ptr<TypeFormat> CreateTypeFormat() const override;
  std::unique_ptr<ItemFormat> CreateItemFormat(DisplayNameMode mode) const override;
};

}  // namespace Dori::Human
