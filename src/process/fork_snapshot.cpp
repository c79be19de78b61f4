#include "process/fork_snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "common/text/strings.h"

namespace ChildProcess {
namespace {

constexpr int kExecFailedExitCode = 127;
constexpr int kFirstOtherDescriptor = 3;
constexpr mode_t kOutputFileMode = 0644;
constexpr char kDefaultPath[] = "/bin:/usr/bin";
constexpr char kScriptShell[] = "/bin/sh";

std::map<std::string, std::string> InheritedEnvironment() {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const std::size_t equals = text.find('=');
    if (equals != std::string_view::npos)
      variables.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
  return variables;
}

std::vector<std::string> FindCandidates(const std::string& program, std::string_view path) {
  if (program.empty() || program.find('/') != std::string::npos) return {program};
  std::vector<std::string> candidates;
  for (const std::string_view folder : Common::Split(path, ':')) {
    candidates.push_back(folder.empty() ? program : std::string(folder) + '/' + program);
  }
  return candidates;
}

// The file may get the number of a standard handle that the service has closed.
std::uint32_t OpenAs(int handle, const char* path, int flags, std::uint32_t openStage,
                     std::uint32_t connectStage) {
  const int file = open(path, flags, kOutputFileMode);
  if (file < 0) return openStage;
  if (file == handle) return kNoFailure;
  if (dup2(file, handle) < 0) return connectStage;
  close(file);
  return kNoFailure;
}

void CloseRange(long first, long last) {
  if (first > last || close_range(first, last, 0) == 0) return;
  for (long descriptor = first; descriptor <= last && descriptor < getdtablesize(); ++descriptor) {
    close(static_cast<int>(descriptor));
  }
}

void Exec(const char* program, const char* const* arguments, const char* const* environment) {
  execve(program, const_cast<char* const*>(arguments), const_cast<char* const*>(environment));
}

}  // namespace

ForkSnapshot::ForkSnapshot(const ForkContext& context) : context_(context) {
  std::map<std::string, std::string> variables = InheritedEnvironment();
  for (const auto& [name, value] : context.environment) {
    if (name.empty() || name.find('=') != std::string::npos) environmentIsValid_ = false;
    variables[name] = value;
  }
  for (const auto& [name, value] : variables)
    variables_.emplace_back(name).append("=").append(value);
  for (const std::string& variable : variables_) environment_.push_back(variable.c_str());
  environment_.push_back(nullptr);

  arguments_.push_back(kScriptShell);
  for (const DualString& argument : context.arguments)
    arguments_.push_back(argument.narrow.c_str());
  arguments_.push_back(nullptr);

  candidates_ = FindCandidates(context.arguments.front().narrow,
                               variables.try_emplace("PATH", kDefaultPath).first->second);
}

void ForkSnapshot::Run(const std::array<int, 3>& pipes, int resultPipe) {
  std::uint32_t stage = Prepare(pipes, resultPipe);
  if (stage == kNoFailure) {
    Execute();
    stage = kExecute;
  }
  const ForkResult result{static_cast<std::uint32_t>(errno), stage};
  TEMP_FAILURE_RETRY(write(resultPipe, &result, sizeof result));
  _exit(kExecFailedExitCode);
}

// The stage that failed, with errno set.
std::uint32_t ForkSnapshot::Prepare(const std::array<int, 3>& pipes, int resultPipe) const {
  for (const int handle : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (const std::uint32_t stage = Connect(handle, pipes[handle]); stage != kNoFailure)
      return stage;
  }
  if (context_.mergeErrorIntoOutput && dup2(STDOUT_FILENO, STDERR_FILENO) < 0) return kMerge;

  CloseRange(kFirstOtherDescriptor, resultPipe - 1);
  CloseRange(resultPipe + 1, ~0U);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  const std::string& directory = context_.workingDirectory.narrow;
  if (!directory.empty() && chdir(directory.c_str()) != 0) return kChangeDirectory;
  errno = EINVAL;
  return environmentIsValid_ ? kNoFailure : kSetEnvironment;
}

std::uint32_t ForkSnapshot::Connect(int handle, int pipe) const {
  const ForkContext::Handle& target = context_.handles[handle];
  switch (target.kind) {
    case RedirectionKind::Pipe:
      if (dup2(pipe, handle) < 0) return kConnectPipe + handle;
      break;
    case RedirectionKind::File:
      return OpenAs(handle, target.path.narrow.c_str(),
                    handle == STDIN_FILENO ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC,
                    kOpenFile + handle, kConnectFile + handle);
    case RedirectionKind::Null:
      return OpenAs(handle, kNullDevice, O_RDWR, kOpenNull, kConnectNull + handle);
    case RedirectionKind::Inherit:
      break;
  }
  return kNoFailure;
}

// As execvp does. Returns only on failure, with errno set.
void ForkSnapshot::Execute() {
  bool denied = false;
  for (const std::string& candidate : candidates_) {
    Exec(candidate.c_str(), arguments_.data() + 1, environment_.data());
    if (errno == ENOEXEC) {
      arguments_[1] = candidate.c_str();
      Exec(kScriptShell, arguments_.data(), environment_.data());
      return;
    }
    denied = denied || errno == EACCES;
    if (errno != EACCES && errno != ENOENT && errno != ENOTDIR) return;
  }
  if (denied) errno = EACCES;
}

}  // namespace ChildProcess
