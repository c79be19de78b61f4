#pragma once

#include "host/components/component_table.h"
#include "host/store/store_front.h"
#include "tests/support/temp_dir.h"

namespace Testing {

// The development host's real store over a temporary file, offered through a component registry to
// which a test may add more. Destroying it waits for the jobs that are still running.
struct TestStore {
  using Completion = Host::StoreFront::Completion;

  explicit TestStore(Completion completion = Completion::OnServiceThread);
  ~TestStore();

  TempDir folder;
  Host::Database database{folder / "state.db"};
  Host::ObjectStore store{database};
  Host::StoreFront front;
  Host::ComponentTable components;
};

}  // namespace Testing
