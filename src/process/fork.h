// The layer below ChildProcess::Create: fork, exec and wait.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "common/system/file_descriptor.h"
#include "process/child_process.h"

namespace ChildProcess {

// A text for errors together with its form for the C library.
struct DualString {
  explicit DualString(Common::String text);

  Common::String wide;
  std::string narrow;
};

struct ForkContext {
  struct Handle {
    RedirectionKind kind;
    DualString path;
  };

  std::vector<DualString> arguments;  // Not empty.
  DualString workingDirectory;
  std::map<std::string, std::string> environment;
  std::array<Handle, 3> handles;
  bool mergeErrorIntoOutput;
};

struct ForkedProcess {
  std::int32_t id;
  std::array<Common::FileDescriptor, 3> pipes;  // The service's ends, for the piped handles.
};

// Returns once the program runs. Throws kStartFailed and kPipeFailed, after reaping the child.
ForkedProcess ForkProcess(const ForkContext& context);

// Reaps the child: its exit code, the signal that ended it, or -1. A child that outlives a time-out
// other than 0 gets SIGTERM three times and then SIGKILL.
std::int32_t WaitForExit(std::int32_t processId, std::uint32_t milliseconds);

Common::Error PipeError(const Common::Error& cause,
                        Common::LineTag where = Common::LineTag::Here());

}  // namespace ChildProcess
