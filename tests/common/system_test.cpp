#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include <gmock/gmock.h>

#include "common/errors.h"
#include "common/system/file_descriptor.h"
#include "common/system/made_entry.h"
#include "common/system/process.h"
#include "common/system/resource_str.h"
#include "common/system/shared_library.h"
#include "common/system/user_info.h"
#include "host/platform/system_root.h"
#include "tests/support/environment.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"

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

// A folder or a node is opened as soon as it is made, so that it can lose its ACL and take its
// mode; one that cannot be opened, as where the process may open no more descriptors, is not left.
TEST(MadeEntry, WhatCannotBeOpenedOnceMadeIsNotLeft) {
  const Testing::TempDir folder;
  const std::pair<const char*, std::function<int(const std::string&)>> cases[] = {
      {"folder", [](const std::string& path) { return MakeFolder(path, S_IRWXU); }},
      {"pipe", [](const std::string& path) { return MakeNode(path, S_IFIFO | S_IRUSR, 0); }},
  };
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    const std::string path = folder / name;
    const rlimit none = {0, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    const int made = make(path);
    const int error = errno;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(made, -1);
    EXPECT_EQ(error, EMFILE);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
  }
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
