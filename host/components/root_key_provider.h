#pragma once

#include "items/tree/virtual_root.h"

namespace Host {

// The stored items hang below the virtual root.
// Immutable after construction, so any thread may use it.
class RootKeyProvider final : public Dori::Gct::RootKeyProviderComponent {
 public:
  const Dori::Gxt::ItemKey& GetRootKey() const override { return key_; }

 private:
  const Dori::Gxt::ItemKey key_ = Dori::Gct::MakeVirtualRootKey();
};

}  // namespace Host
