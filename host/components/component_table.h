#pragma once

#include <map>

#include "common/thread/lock.h"
#include "runtime/component_registry.h"

namespace Host {

// The component registry. It owns none of the objects. Thread-safe.
class ComponentTable final : public ComponentRegistry {
 public:
  // Offers the object under the id as each of the listed interfaces, in addition to those that the
  // id has already. An id gets all its interfaces before it is first looked up.
  //
  //   table.Add<Http::TransportFactory, Http::TransportSettings>(ComponentId::HttpTransport, http);
  template <typename... Interfaces, typename Object>
  void Add(Runtime::ComponentId id, Object& object) {
    const Common::ScopedLock lock(mutex_);
    (components_[id].template RegisterInterface<Interfaces>(&object), ...);
  }

  // From now on no component is found.
  void Close() {
    const Common::ScopedLock lock(mutex_);
    closed_ = true;
  }

  Common::DynamicCaster* Get(Runtime::ComponentId id) override {
    const Common::ScopedLock lock(mutex_);
    const auto found = components_.find(id);
    return closed_ || found == components_.end() ? nullptr : &found->second;
  }

 private:
  struct Component final : Common::DynamicCasterImpl {
    using DynamicCasterImpl::RegisterInterface;
  };

  Common::PlainMutex mutex_;
  std::map<Runtime::ComponentId, Component> components_ ZQM_GUARDED_BY(mutex_);
  bool closed_ ZQM_GUARDED_BY(mutex_) = false;
};

}  // namespace Host
