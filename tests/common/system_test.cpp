#include <unistd.h>

#include <filesystem>

#include <gmock/gmock.h>

#include "common/errors.h"
#include "common/system/file_descriptor.h"
#include "common/system/process.h"
#include "common/system/resource_str.h"
#include "common/system/shared_library.h"
#include "common/system/user_info.h"
#include "host/platform/system_root.h"
#include "tests/support/environment.h"
#include "tests/support/errors.h"

namespace Common {
namespace {

TEST(Process, PathsAreResolvedWithoutTheFileSystem) {
  const std::array<std::string, 3> kCases[] = {
      {"/usr/lib", "../bin/./x//y", "/usr/bin/x/y"}, {"/", "../..", "/"}, {"/a", "/b/", "/b"}};
  for (auto [base, path, expected] : kCases) {
    NormalizePath(base, path);
    EXPECT_EQ(base, expected);
  }
  EXPECT_TRUE(std::filesystem::equivalent(GetModulePath(), "/proc/self/exe"));
  EXPECT_EQ(GetModuleFileName(), "common_test");

  Host::SetSystemRoot("/state/root/");
  EXPECT_EQ(SystemPath(u"/etc/x"), u"/state/root/etc/x");
}

TEST(Process, InvalidUtf8InTheEnvironmentReadsAsUnset) {
  const Testing::ScopedEnvironment good("ZQM_GOOD", "é"), bad("ZQM_BAD", "a\xFF");
  EXPECT_EQ(GetEnvironmentString(u"ZQM_GOOD"), u"é");
  EXPECT_EQ(GetEnvironmentString(u"ZQM_BAD"), u"");
}

TEST(SafeCloseDeathTest, BadCloseAbortsUnlessSuppressed) {
  constexpr int kNotOpen = 987;
  EXPECT_EXIT(SafeClose(kNotOpen), testing::KilledBySignal(SIGABRT), "");
  DisableSafeCloseCheck();
  EXPECT_EQ(SafeClose(kNotOpen), -1);
  EnableSafeCloseCheck();
}

TEST(Resources, MissingNameIsAnError) {
  EXPECT_EQ(GetStringResource("cur_machineid_valuename"), u"ZQMCurrentMachineID");
  const Error error = Testing::ThrownBy([] { return GetStringResource("none"); });
  EXPECT_EQ(error.GetCode(), kResourceMissing);
  EXPECT_STREQ(error.GetString("token"), "none");
}

TEST(SharedLibrary, FailuresCarryTheLoadersMessage) {
  const Error missing = Testing::ThrownBy([] { return SharedLibrary::Load(u"/no/such.so"); });
  EXPECT_EQ(missing.GetCode(), kOperationFailed);
  EXPECT_THAT(missing.GetString("dltoken"), testing::HasSubstr("/no/such.so"));

  const auto library = SharedLibrary::Load(u"libm.so.6");
  EXPECT_NE(library->CheckedSymbolAddress("cos"), nullptr);
  EXPECT_EQ(library->SymbolAddress("nothing"), nullptr);
  EXPECT_ERROR(library->CheckedSymbolAddress("nothing"), kSymbolMissing);
}

TEST(UserInfoCache, KeepsEvenAMissForTwentySeconds) {
  int asked = 0;
  UserInfoCache cache([&asked](std::uint32_t, UserInfo& out) {
    ++asked;
    out = {};
    return false;
  });
  const std::tuple<std::time_t, bool, int> kSteps[] = {
      {100, false, 1}, {120, false, 1}, {121, false, 2}, {122, true, 3}, {142, false, 3}};
  UserInfo info;
  for (const auto& [now, refresh, expected] : kSteps) {
    EXPECT_FALSE(cache.LookupAt(now, 7, info, refresh));
    EXPECT_EQ(asked, expected) << now;
  }
  ASSERT_TRUE(UserInfoCache::Lookup(0, info));
  EXPECT_EQ(info.name, "root");
  EXPECT_EQ(info.password, "");
}

}  // namespace
}  // namespace Common
