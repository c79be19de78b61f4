#include "process/fork.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "file/file_name.h"
#include "process/errors.h"
#include "process/fork_snapshot.h"
#include "process/messages.h"

namespace ChildProcess {
namespace {

using namespace std::chrono_literals;
using Common::Error;
using Common::FileDescriptor;
using Common::LineTag;
using Common::String;

constexpr auto kPollInterval = 50ms;
constexpr auto kSignalInterval = 10ms;
constexpr int kPoliteSignals = 3;

String DescribeCommand(const ForkContext& context) {
  String text;
  for (const DualString& argument : context.arguments)
    text.append(text.empty() ? u"[" : u",").append(argument.wide);
  return text + u']';
}

Error CallError(const ForkContext& context, const char* call, int errorNumber,
                const char16_t* file = nullptr, LineTag where = LineTag::Here()) {
  const String command = DescribeCommand(context);
  Error error =
      file != nullptr
          ? Error(kStartFailed, StartFailedKey,
                  {{"cmdline", command}, {"libcCall", call}, {"file", file}}, where)
          : Error(kStartFailed, StartFailedKey, {{"cmdline", command}, {"libcCall", call}}, where);
  error.AddPosixError(errorNumber);
  return error;
}

// Both ends close on exec, so that a child forked by another thread keeps neither, and lie above
// the standard handles, so that connecting those cannot overwrite them.
struct Pipe {
  explicit Pipe(const ForkContext& context) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw CallError(context, "pipe", errno);
    readEnd.Reset(ends[0]);
    writeEnd.Reset(ends[1]);
    for (FileDescriptor* end : {&readEnd, &writeEnd}) {
      if (end->Get() <= STDERR_FILENO)
        end->Reset(fcntl(end->Get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
      if (!*end) throw CallError(context, "fcntl", errno);
    }
  }

  FileDescriptor readEnd;
  FileDescriptor writeEnd;
};

Error GetResultFromPipe(const ForkContext& context, int pipe) {
  ForkResult result{};
  const ssize_t count = TEMP_FAILURE_RETRY(read(pipe, &result, sizeof result));
  if (count == 0) return {};
  if (count != sizeof result) return PipeError(count < 0 ? Common::MakePosixError(errno) : Error());

  const std::uint32_t stage = result.stage;
  const int reason = static_cast<int>(result.errorNumber);
  if (stage == kNoFailure || stage > kExecute) return CallError(context, "<unknown>", reason);
  if (stage == kOpenNull) return CallError(context, "open", reason, u"/dev/null");
  if (stage < kConnectFile)
    return CallError(context, "open", reason, context.handles[stage - kOpenFile].path.wide.c_str());
  if (stage < kChangeDirectory) return CallError(context, "dup2", reason);
  if (stage == kChangeDirectory)
    return CallError(context, "chdir", reason, context.workingDirectory.wide.c_str());
  return CallError(context, stage == kSetEnvironment ? "setenv" : "execvp", reason);
}

}  // namespace

DualString::DualString(String text)
    : wide(std::move(text)), narrow(File::ConvertStringToFileName(wide)) {}

ForkedProcess ForkProcess(const ForkContext& context) {
  Pipe result(context);
  ForkedProcess child{};
  std::array<FileDescriptor, 3> childEnds;
  for (const int handle : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (context.handles[handle].kind != RedirectionKind::Pipe) continue;
    Pipe pipe(context);
    childEnds[handle] = std::move(handle == STDIN_FILENO ? pipe.readEnd : pipe.writeEnd);
    child.pipes[handle] = std::move(handle == STDIN_FILENO ? pipe.writeEnd : pipe.readEnd);
  }

  ForkSnapshot snapshot(context);
  child.id = fork();
  if (child.id < 0) throw CallError(context, "fork", errno);
  if (child.id == 0)
    snapshot.Run({childEnds[0].Get(), childEnds[1].Get(), childEnds[2].Get()},
                 result.writeEnd.Get());

  // The exec closes the child's copy, which leaves the end of file.
  result.writeEnd.Reset();
  const Error error = GetResultFromPipe(context, result.readEnd.Get());
  if (error.IsFailure()) WaitForExit(child.id, 0);
  error.ThrowIfFailure();
  return child;
}

std::int32_t WaitForExit(std::int32_t processId, std::uint32_t milliseconds) {
  using Clock = std::chrono::steady_clock;
  if (processId == -1) return -1;

  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  int status = 0;
  for (int signalsSent = 0;;) {
    const pid_t ended =
        TEMP_FAILURE_RETRY(waitpid(processId, &status, milliseconds != 0 ? WNOHANG : 0));
    if (ended == processId) break;
    if (ended != 0) return -1;
    if (const Clock::time_point now = Clock::now(); now < deadline) {
      std::this_thread::sleep_until(std::min(deadline, now + kPollInterval));
    } else {
      kill(processId, signalsSent++ < kPoliteSignals ? SIGTERM : SIGKILL);
      std::this_thread::sleep_for(kSignalInterval);
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

Error PipeError(const Error& cause, LineTag where) {
  return Error(kPipeFailed, PipeFailedKey, where).WithReason(cause);
}

}  // namespace ChildProcess
