#include "process/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <gmock/gmock.h>

#include "common/errors.h"
#include "common/system/file_descriptor.h"
#include "common/text/utf8.h"
#include "common/thread/event.h"
#include "process/errors.h"
#include "tests/support/capture.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace ChildProcess {
namespace {

using Common::String;

struct Sink final : File::o_file {
  std::size_t Write(const void* data, std::size_t size) override {
    text.append(static_cast<const char*>(data), size);
    if (fails) SetError(Common::Error(Common::kOperationFailed));
    written.Set();
    return size;
  }

  std::string text;
  bool fails = false;
  Common::Event written{/*manualReset=*/true, /*initiallySignalled=*/false};
};

ProcessOptions Shell(String script, const std::shared_ptr<Sink>& sink) {
  return {.Arguments = {u"sh", u"-c", std::move(script)}, .StdOut = Redirection::ToSink(sink)};
}

std::ptrdiff_t CountDescriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
}

// No test may leave a descriptor or a child behind.
class ChildProcessTest : public testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(CountDescriptors(), descriptors_);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  }

  String PathOf(const char* name) const { return Common::ToUtf16String((folder_ / name).string()); }

  const std::ptrdiff_t descriptors_ = CountDescriptors();
  const Testing::TempDir folder_;
  const std::shared_ptr<Sink> sink_ = std::make_shared<Sink>();
};

TEST_F(ChildProcessTest, RunsAScriptFoundOnItsOwnPathWithItsSettings) {
  const Common::FileDescriptor inheritable(fcntl(STDERR_FILENO, F_DUPFD, 77));
  Testing::WriteFile(
      folder_ / "tool",
      "echo \"$1|$V|${PWD##*/}\"; cat; test -e /proc/self/fd/77 || echo closed >&2; exit 3");
  Testing::WriteFile(folder_ / "work/in", "input\n");
  std::filesystem::permissions(folder_ / "tool", std::filesystem::perms::owner_all);

  const auto child =
      Create({.CommandLine = u"tool 'a b'",
              .WorkingDirectory = PathOf("work"),
              .StdIn = {RedirectionKind::File, PathOf("work/in")},
              .StdOut = {RedirectionKind::File, PathOf("out")},
              .StdErr = {RedirectionKind::Pipe},
              .MergeErrorIntoOutput = true,
              .Environment = {{u"PATH", u"/usr/bin:/bin:" + PathOf("")}, {u"V", u"é"}}});
  EXPECT_EQ(child->Wait(), 3);
  EXPECT_EQ(child->Wait(), -1);
  EXPECT_EQ(Testing::ReadFile(folder_ / "out"), "a b|é|work\ninput\nclosed\n");
}

TEST_F(ChildProcessTest, FailedStartNamesTheCall) {
  const std::tuple<ProcessOptions, const char*, int> kCases[] = {
      // A folder of the PATH that the user may not search would give EACCES instead.
      {{.Arguments = {u"no-such-program", u"x"}, .Environment = {{u"PATH", u"/usr/bin:/bin"}}},
       "execvp",
       ENOENT},
      {{.Arguments = {u"true", u"x"}, .WorkingDirectory = PathOf("none")}, "chdir", ENOENT},
      {{.Arguments = {u"true", u"x"}, .StdErr = {RedirectionKind::File, PathOf("none/err")}},
       "open",
       ENOENT},
      {{.Arguments = {u"true", u"x"}, .Environment = {{u"A=B", u""}}}, "setenv", EINVAL},
  };
  for (const auto& [options, call, reason] : kCases) {
    const Common::Error error = Testing::ThrownBy([&] { return Create(options); });
    EXPECT_EQ(error.GetCode(), kStartFailed);
    EXPECT_STREQ(error.GetString("libcCall"), call);
    EXPECT_TRUE(Common::ViewOf(error.GetWideString("cmdline")).ends_with(u",x]"));
    EXPECT_EQ(error.GetCause().GetNumber("code"), reason);
  }
  EXPECT_ERROR(Create({.CommandLine = u"  "}), kBadCommand);
  EXPECT_ERROR(Create({.CommandLine = u"a \"b"}), kBadCommand);
  EXPECT_ERROR(Create({.CommandLine = u"true", .StdOut = {RedirectionKind::Pipe}}), kNoSink);
  EXPECT_ERROR(Create({.CommandLine = u"true", .StdIn = {RedirectionKind{4}}}),
               kUnknownRedirection);
}

TEST_F(ChildProcessTest, InputIsPipedAndAClosedOneRaisesNoSignal) {
  const auto child = Create({.CommandLine = u"head -c 2",
                             .UseShell = true,
                             .StdIn = {RedirectionKind::Pipe},
                             .StdOut = Redirection::ToSink(sink_)});
  const auto input = child->TakeInputWriter();
  EXPECT_EQ(child->TakeInputWriter(), nullptr);
  EXPECT_EQ(input->Write("abc", 3), 3U);
  EXPECT_EQ(child->Wait(), 0);
  EXPECT_EQ(sink_->text, "ab");
  EXPECT_EQ(input->Write("abc", 3), 0U);
  EXPECT_EQ(input->GetError().GetCode(), kInputClosed);
}

TEST_F(ChildProcessTest, TimeOutEndsAStubbornChildAndTheWaitForItsChildren) {
  const auto child = Create(Shell(u"trap '' TERM; sleep 600 & echo $!; wait", sink_));
  constexpr auto kDeadline = static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Testing::kEventDeadline).count());
  const bool printed = sink_->written.Wait(kDeadline);
  // Ends the child whatever came of the wait, since destroying it waits for its end.
  EXPECT_EQ(child->Wait(20), SIGKILL);
  EXPECT_TRUE(printed) << Testing::DeadlinePassed("the number of the child's own child").what();
  // The child's own child outlives it.
  if (!sink_->text.empty()) kill(std::stoi(sink_->text), SIGKILL);
}

TEST_F(ChildProcessTest, FailedSinkDoesNotBlockTheChild) {
  const Testing::LogCapture log;
  sink_->fails = true;
  EXPECT_EQ(Create(Shell(u"head -c 1000000 /dev/zero", sink_))->Wait(), 0);
  EXPECT_LE(sink_->text.size(), 4096U);
  EXPECT_THAT(log.Text(), testing::HasSubstr("0x25d0004"));
}

// Without the fixture: the child of a death test runs the test again and never reaches the
// destructors, so it would leave the fixture's folder behind.
TEST(ChildProcessDeathTest, WorksWhileTheStandardHandlesAreClosed) {
  const auto run = [] {
    for (const int handle : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) close(handle);
    const auto sink = std::make_shared<Sink>();
    ProcessOptions options = Shell(u"cat && echo out && echo err >&2", sink);
    options.StdIn.kind = options.StdErr.kind = RedirectionKind::Null;
    std::_Exit(Create(options)->Wait() == 0 && sink->text == "out\n" ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

TEST_F(ChildProcessTest, ManyThreadsStartChildrenAtOnce) {
  std::vector<std::jthread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([] {
      for (int round = 0; round < 4; ++round) {
        const auto out = std::make_shared<Sink>();
        const auto err = std::make_shared<Sink>();
        ProcessOptions options =
            Shell(u"head -c 200000 /dev/zero >&2; head -c 300000 /dev/zero; exit 7", out);
        options.StdErr = Redirection::ToSink(err);
        EXPECT_EQ(Create(options)->Wait(), 7);
        EXPECT_EQ(std::pair(out->text.size(), err->text.size()), std::pair(300000UL, 200000UL));
        EXPECT_ERROR(Create({.CommandLine = u"/no/such"}), kStartFailed);
        EXPECT_THAT(Create({.CommandLine = u"sleep 600"})->Wait(1),
                    testing::AnyOf(SIGTERM, SIGKILL));
      }
    });
  }
}

}  // namespace
}  // namespace ChildProcess
