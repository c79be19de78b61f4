#include "process/child_process.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <list>
#include <utility>

#include "common/text/cmdline_tokenizer.h"
#include "process/communication.h"
#include "process/errors.h"
#include "process/fork.h"
#include "process/messages.h"

namespace ChildProcess {
namespace {

using Common::Error;
using Common::String;

std::vector<String> ParseCommandLine(const ProcessOptions& options) {
  std::vector<String> arguments = options.Arguments;
  if (options.UseShell) {
    if (arguments.empty()) arguments.push_back(options.CommandLine);
    arguments.insert(arguments.begin(), {u"/bin/bash", u"-c"});
  }
  if (!arguments.empty()) return arguments;

  Error cause;
  try {
    const auto tokens = Common::TokenizeCommandLine(options.CommandLine, Common::Quoting::Shell);
    for (; tokens->HasMore(); tokens->Next()) arguments.push_back(tokens->GetToken());
  } catch (const Error& error) {
    cause = error;
  }
  if (arguments.empty())
    throw Error(kBadCommand, BadCommandKey, {{"cmdline", options.CommandLine}}).WithReason(cause);
  return arguments;
}

ForkContext::Handle RedirectStdHandle(RedirectionKind kind, const String& path) {
  if (kind > RedirectionKind::Pipe) throw Error(kUnknownRedirection);
  return {kind, DualString(kind == RedirectionKind::File ? path : String())};
}

// The sinks of the piped outputs, by the number of their handle.
std::map<int, std::shared_ptr<File::o_file>> PrepareCommunication(const ProcessOptions& options) {
  std::map<int, std::shared_ptr<File::o_file>> sinks;
  const auto add = [&sinks](int handle, const Redirection& output) {
    if (output.kind != RedirectionKind::Pipe) return;
    if (!output.sink) throw Error(kNoSink, NoSinkKey);
    sinks.emplace(handle, output.sink);
  };
  add(STDOUT_FILENO, options.StdOut);
  if (!options.MergeErrorIntoOutput) add(STDERR_FILENO, options.StdErr);
  return sinks;
}

ForkContext MakeForkContext(const std::vector<String>& arguments, const ProcessOptions& options) {
  const Redirection error = options.MergeErrorIntoOutput ? Redirection() : options.StdErr;
  ForkContext context{.workingDirectory = DualString(options.WorkingDirectory),
                      .handles = {RedirectStdHandle(options.StdIn.kind, options.StdIn.path),
                                  RedirectStdHandle(options.StdOut.kind, options.StdOut.path),
                                  RedirectStdHandle(error.kind, error.path)},
                      .mergeErrorIntoOutput = options.MergeErrorIntoOutput};
  for (const String& argument : arguments) context.arguments.emplace_back(argument);
  for (const auto& [name, value] : options.Environment) {
    context.environment[DualString(name).narrow] = DualString(value).narrow;
  }
  return context;
}

class ProcessCreatorPosix final : public Control {
 public:
  explicit ProcessCreatorPosix(const ProcessOptions& options) {
    const std::vector<String> arguments = ParseCommandLine(options);
    const auto sinks = PrepareCommunication(options);
    ForkedProcess child = ForkProcess(MakeForkContext(arguments, options));
    processId_ = child.id;
    input_ = std::move(child.pipes[STDIN_FILENO]);
    try {
      for (const auto& [handle, sink] : sinks)
        readers_.emplace_back(std::move(child.pipes[handle]), sink);
    } catch (...) {
      Kill();
      Wait(/*milliseconds=*/1);
      throw;
    }
  }

  ~ProcessCreatorPosix() override {
    input_.Reset();
    Wait(0);
  }

  std::int32_t GetProcessId() const override { return processId_; }

  std::int32_t Wait(std::uint32_t milliseconds) override {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    const std::int32_t result = WaitForExit(std::exchange(processId_, -1), milliseconds);
    if (milliseconds != 0) {
      for (OutputCommunicationLogic& reader : readers_) reader.StopAt(deadline);
    }
    readers_.clear();
    return result;
  }

  void Kill() override {
    if (processId_ != -1) kill(processId_, SIGKILL);
  }

  std::unique_ptr<File::o_file> TakeInputWriter() override {
    return input_ ? std::make_unique<InputCommunicationLogic>(std::move(input_)) : nullptr;
  }

 private:
  std::int32_t processId_ = -1;
  Common::FileDescriptor input_;
  std::list<OutputCommunicationLogic> readers_;
};

}  // namespace

std::shared_ptr<Control> Create(const ProcessOptions& options) {
  return std::make_shared<ProcessCreatorPosix>(options);
}

}  // namespace ChildProcess
