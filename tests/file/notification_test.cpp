/*
 * Bumps a directory's modification time until registered callbacks have run, then checks how often
 * they ran or whether they are still alive. OnChange counts its calls in an atomic, which the test
 * polls between changes. Weak pointers show when a registration has let go of its callback.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/file/fixture.h"

namespace File {
namespace {

struct Callback : notification_callback {
  void OnChange(i_dir& dir) override {
    // Counted after the action, so a test that sees a call knows that its action is done.
    if (action) action(dir);
    ++calls;
  }

  std::function<void(i_dir&)> action;
  std::atomic<int> calls = 0;
  std::unique_ptr<posix_dir> owned;
};

class Notification : public DirTest {
 protected:
  // Keeps changing the directory, as nothing tells when the first look has been taken.
  bool ChangeUntil(const std::function<bool()>& done) {
    // Gives up after 6000 pauses of 10 ms, about a minute.
    for (int round = 0; round < 6000 && !done(); ++round) {
      fs::last_write_time(temp.Path(), fs::last_write_time(temp.Path()) + std::chrono::seconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
};

TEST_F(Notification, ReportsOnceUnlessItIsResumed) {
  const auto once = std::make_shared<Callback>();
  dir.EnableNotification(once);
  const auto repeating = std::make_shared<Callback>();
  repeating->action = [](i_dir& changed) { changed.ResumeNotification(); };
  const auto second = dir.Duplicate();
  second->EnableNotification(repeating);

  // A second report proves that the changes went on, so the other callback's single call is not
  // for lack of them.
  ASSERT_TRUE(ChangeUntil([&] { return repeating->calls >= 2; }));
  EXPECT_EQ(once->calls, 1);
  second->EnableNotification(nullptr);
  dir.ResumeNotification();
  EXPECT_TRUE(ChangeUntil([&] { return once->calls == 2; }));
}

TEST_F(Notification, CallbackMayDestroyTheWatchedDirectory) {
  auto callback = std::make_shared<Callback>();
  const std::weak_ptr<Callback> alive = callback;
  callback->owned = std::make_unique<posix_dir>(temp.Path());
  // Captures a plain pointer, as a shared one would keep the callback alive for good.
  callback->action = [owned = &callback->owned](i_dir& changed) {
    owned->reset();
    changed.ResumeNotification();
  };
  callback->owned->EnableNotification(callback);
  callback.reset();
  EXPECT_TRUE(ChangeUntil([&] { return alive.expired(); }));
}

TEST_F(Notification, ReleasedCallbackMayOwnAnotherWatchedDirectory) {
  for (const bool replace : {true, false}) {
    auto callback = std::make_shared<Callback>();
    const std::weak_ptr<Callback> alive = callback;
    callback->owned = std::make_unique<posix_dir>(temp.Path());
    callback->owned->EnableNotification(std::make_shared<Callback>());
    dir.EnableNotification(callback);
    dir.EnableNotification(std::move(callback));
    EXPECT_FALSE(alive.expired());
    // Dropping the callback destroys the directory it owns, and so a second registration, within
    // this call.
    dir.EnableNotification(replace ? std::make_shared<Callback>() : nullptr);
    EXPECT_TRUE(alive.expired());
  }
}

}  // namespace
}  // namespace File
