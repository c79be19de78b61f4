#pragma once

#include "host/store/object_store.h"
#include "runtime/facade.h"

namespace Host {

// Answers one request, that for a plan's sources, from the items in the store. A machine whose
// disks are to be protected stands for all disks. The store must outlive it.
// Thread-safe, as the store is.
class SelectionFacade final : public Runtime::Facade {
 public:
  explicit SelectionFacade(const ObjectStore& store) : store_(store) {}

  std::unique_ptr<Result> Invoke(Duv::Message request) override;

 private:
  const ObjectStore& store_;
};

}  // namespace Host
