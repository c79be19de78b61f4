#include "tests/support/store/test_store.h"

#include "host/platform/async_service.h"

namespace Testing {

TestStore::TestStore(Completion completion) : front(store, completion) {
  components.Add<Dml::PostOffice>(Runtime::ComponentId::PostOffice, front);
  components.Add<Dml::ObjectRegistry>(Runtime::ComponentId::ObjectRegistry, front);
}

TestStore::~TestStore() { Host::StopAsyncService(); }

}  // namespace Testing
