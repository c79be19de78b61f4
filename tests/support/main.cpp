// The main of every test program. Each test gets an empty system root of its own, traces reach the
// log as they do in the plug-in, and an unexpected assertion report is a failure.

#include <exception>
#include <iostream>
#include <optional>

#include <gmock/gmock.h>

#include "common/diagnostics/log_bind.h"
#include "host/platform/async_service.h"
#include "host/platform/system_root.h"
#include "host/platform/thread_pool.h"
#include "tests/support/capture.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"

namespace {

class Isolation final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    Host::SetSystemRoot(root_.emplace().Path());
  }
  void OnTestEnd(const testing::TestInfo&) override {
    Host::WaitForAbandonedPoolThreads();
    Host::StopAsyncService();
    root_.reset();
  }

  std::optional<Testing::TempDir> root_;
};

// GoogleTest cannot describe a Common::Error that leaves a test; it reports from its catch block.
class EscapedErrorPrinter final : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.fatally_failed() || !std::current_exception()) return;
    try {
      throw;
    } catch (const Common::Error& error) {
      std::cout << testing::PrintToString(error) << std::endl;
    } catch (...) {
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleMock(&argc, argv);
  Testing::AssertionCapture::FailTestsOnReports();
  testing::UnitTest::GetInstance()->listeners().Append(new Isolation);
  testing::UnitTest::GetInstance()->listeners().Append(new EscapedErrorPrinter);
  static const Logging::Bind traces;
  return RUN_ALL_TESTS();
}
