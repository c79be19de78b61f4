#include "agent/ostrel_tool.h"

#include <gmock/gmock.h>

#include "common/text/utf8.h"
#include "process/errors.h"
#include "registry/registry.h"
#include "tests/support/capture.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"

namespace AgentRestApi {
namespace {

using testing::HasSubstr;

TEST(OstrelTool, IsRunWhenTheRegistryNamesIt) {
  const Testing::LogCapture log(Common::kLogInfo);
  RestartOstrel();
  EXPECT_THAT(
      log.Text(),
      HasSubstr(R"(Can't read ostrel executable path at Software\Brenvik\ostrel. Error: )"));
  EXPECT_THAT(log.Text(), testing::Not(HasSubstr("Reinitialize")));

  const Testing::TempDir folder;
  const std::string tool = folder / "the tool";
  ASSERT_SUCCESS(CreateValue(Common::Registry::HKEY_LOCAL_MACHINE, uR"(Software\Brenvik\ostrel)",
                             u"path", Common::ToUtf16String(tool)));
  EXPECT_ERROR(RestartOstrel(), ChildProcess::kStartFailed);

  Testing::WriteFile(tool, "#!/bin/sh\nprintf \"$*,\"; printf err, >&2; printf %%s; exit 3\n");
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  RestartOstrel();
  EXPECT_THAT(log.Text(), HasSubstr("Reinitialize ostrel service at " + tool + "..."));
  EXPECT_THAT(log.Text(), HasSubstr("Done with status: 3, output: reload,err,%s."));
}

}  // namespace
}  // namespace AgentRestApi
