#include "rest/scheduler/scheduler.h"

#include <optional>

#include <gtest/gtest.h>

#include "host/platform/scheduler.h"
#include "http/errors.h"
#include "tests/support/rest/call.h"

namespace ZqmRestApi {
namespace {

class SchedulerRoutes : public testing::Test, Host::Scheduler {
 protected:
  SchedulerRoutes() { Host::SetScheduler(this); }
  ~SchedulerRoutes() override {
    Host::SetScheduler(nullptr);
    EXPECT_EQ(Host::CountSchedulerConnections(), 0u);
  }

  std::uint32_t GetPostponement() override {
    if (failure_) throw *failure_;
    return 0;
  }
  void SetPostponement(std::uint32_t seconds) override {
    if (failure_) throw *failure_;
    set_ = seconds;
  }

  std::optional<std::uint32_t> set_;
  std::optional<Common::Error> failure_;
};

TEST_F(SchedulerRoutes, TheTimeoutIsReadAsALeadingNumber) {
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"", 0},
      {"timeout=", 0},
      {"timeout=soon", 0},
      {"a=1&timeout= 60s", 60},
      {"timeout=4294967294", 4294967294},
      {"timeout=-1", 4294967295},
      {"timeout=4294967295", std::nullopt},
      {"timeout=-2", std::nullopt},
      {"timeout=99999999999999999999", std::nullopt},
  };
  for (const auto& [query, seconds] : cases) {
    set_.reset();
    const auto answer = Testing::Call(SchedulerSuspend, {.query = query});
    EXPECT_EQ(set_, seconds) << query;
    EXPECT_EQ(answer.status, seconds ? 200 : 400) << query;
    EXPECT_EQ(answer.json.get("message", ""), seconds ? "" : "Excess of maximum value") << query;
  }
}

TEST_F(SchedulerRoutes, TheLibrarysErrorIsAnsweredAsItIs) {
  failure_ = Common::Error(Http::kConflict);
  for (auto* const handler : {GetSchedulerState, SchedulerSuspend}) {
    EXPECT_EQ(Testing::Call(handler).status, 409);
  }
  Host::SetScheduler(nullptr);
  for (auto* const handler : {GetSchedulerState, SchedulerSuspend}) {
    EXPECT_EQ(Testing::Call(handler).json["message"], "The scheduler is not running.");
  }
}

TEST_F(SchedulerRoutes, AFailureWithoutAReadableErrorIsStillAFailure) {
  failure_ = Common::Error();
  for (const auto& [handler, text] :
       {std::pair{&GetSchedulerState, "ZqmRestApi::GetSchedulerState fail"},
        std::pair{&SchedulerSuspend, "ZqmRestApi::SchedulerSuspend fail"}}) {
    const auto answer = Testing::Call(handler);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Codes(), "0x02900003");
    EXPECT_EQ(answer.json["message"], text);
  }
}

}  // namespace
}  // namespace ZqmRestApi
