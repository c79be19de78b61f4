#include "rest/dwip/dwip.h"

#include <gtest/gtest.h>

#include "http/errors.h"
#include "rest/dwip/dwip_manager.h"
#include "tests/support/rest/call.h"

namespace ZqmRestApi {
namespace {

struct FakeManager final : DwipManagement::DwipManager {
  Common::Error GetState(DwipManagement::State& out) override {
    out = DwipManagement::State{state};
    return Common::Error(readError);
  }
  Common::Error Deactivate() override {
    ++deactivations;
    return Common::Error(deactivateError);
  }

  std::uint32_t state = 0;
  Common::ErrorCode readError;
  Common::ErrorCode deactivateError;
  int deactivations = 0;
};

TEST(Dwip, IsDeactivatedUnlessItIsOffAndFailuresAreWrapped) {
  const struct {
    std::uint32_t state;
    Common::ErrorCode readError, deactivateError;
    int deactivations, status;
    const char* codes;
  } cases[] = {
      {1, {}, {}, 0, 200, ""},
      {0, {}, {}, 1, 200, ""},
      {2, {}, {}, 1, 200, ""},
      {2, Http::kConflict, {}, 0, 409, "0x02900003+0x0290000d"},
      {2, {}, Common::ErrorCode(1), 1, 500, "0x02900003+0x00000001"},
  };
  for (const auto& row : cases) {
    FakeManager manager;
    manager.state = row.state;
    manager.readError = row.readError;
    manager.deactivateError = row.deactivateError;
    Host::ComponentTable components;
    components.Add<DwipManagement::DwipManager>(Runtime::ComponentId::DwipManager, manager);
    const auto answer = Testing::Call(DeactivateDwip, components);
    EXPECT_EQ(answer.status, row.status);
    EXPECT_EQ(answer.Codes(), row.codes);
    EXPECT_EQ(manager.deactivations, row.deactivations);
  }
  EXPECT_EQ(Testing::Call(DeactivateDwip).json["message"], "ZqmRestApi::DeactivateDwip fail");
}

}  // namespace
}  // namespace ZqmRestApi
