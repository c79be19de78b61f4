#include "host/app/application.h"

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/text/utf8.h"
#include "host/store/seed.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"

namespace Host {
namespace {

bool IsPluginLoaded() {
  void* const handle = dlopen(DefaultPluginPath().c_str(), RTLD_LAZY | RTLD_NOLOAD);
  return handle != nullptr && dlclose(handle) == 0;
}

std::ptrdiff_t CountThreads() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
}

TEST(Application, LoadingThePluginStartsNoThread) {
  const std::ptrdiff_t threads = CountThreads();
  AddonSet plugin;
  ASSERT_SUCCESS(plugin.LoadModule(Common::ToUtf16String(DefaultPluginPath().string())));
  EXPECT_EQ(plugin.List().size(), 1u);
  EXPECT_LE(CountThreads(), threads);
}

TEST(Application, ReallyUnloadsThePlugin) {
  const Testing::TempDir state;
  {
    const Application application({.state = state.Path(), .listen = "127.0.0.1:0"},
                                  DefaultPluginPath());
    EXPECT_TRUE(IsPluginLoaded());
  }
  EXPECT_FALSE(IsPluginLoaded());
}

// What a seed holds is the store's once stored, and nothing else keeps it while the host serves.
TEST(Application, LetsTheSeedGoOnceTheStoreHoldsIt) {
  const Testing::TempDir state;
  Options options{.state = state.Path(), .listen = "127.0.0.1:0", .seed = "sample"};
  options.seedObjects = SampleMachine();
  const std::vector<std::weak_ptr<const Por::View::Unit>> seeded(options.seedObjects.begin(),
                                                                 options.seedObjects.end());
  ASSERT_FALSE(seeded.empty());
  const Application application(std::move(options), DefaultPluginPath());
  EXPECT_TRUE(std::ranges::all_of(seeded, &std::weak_ptr<const Por::View::Unit>::expired));
}

TEST(Application, FailsWithoutThePlugin) {
  const Testing::TempDir state;
  EXPECT_ERROR(Application({.state = state.Path(), .listen = "127.0.0.1:0"}, state / "none.so"),
               Common::kOperationFailed);
}

// The refusal comes once the host has written its files, those below the system root that the
// registry's stand-in keeps too, which the next start, a first start again, makes anew.
TEST(Application, AFirstStartRefusedAtTheEndLeavesTheFolderAsItFoundIt) {
  const Testing::TempDir folder;
  for (const std::filesystem::path& state : {folder.Path(), folder / "new/state"}) {
    SCOPED_TRACE(state);
    EXPECT_ERROR(Application({.state = state, .listen = "127.0.0.1:0"}, folder / "none.so"),
                 Common::kOperationFailed);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  }
  const Application started({.state = folder.Path(), .listen = "127.0.0.1:0"}, DefaultPluginPath());
  EXPECT_FALSE(std::filesystem::is_empty(folder / "root"));
}

}  // namespace
}  // namespace Host
