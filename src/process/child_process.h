// Starts programs as children of the service. Any number of threads may do so at once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "file/file.h"

namespace ChildProcess {

enum class RedirectionKind : std::uint32_t { Inherit, Null, File, Pipe };

// Every member of these two has a default, so that {RedirectionKind::Pipe} is a redirection.
struct InputRedirection {
  RedirectionKind kind = RedirectionKind::Inherit;
  Common::String path{};
};

struct Redirection {
  static Redirection ToSink(std::shared_ptr<File::o_file> sink) {
    return {RedirectionKind::Pipe, {}, std::move(sink)};
  }

  RedirectionKind kind = RedirectionKind::Inherit;
  Common::String path{};  // The file is created or emptied.
  // Written by a thread of its own until Wait returns. Its errors are only traced.
  std::shared_ptr<File::o_file> sink{};
};

struct ProcessOptions {
  std::vector<Common::String> Arguments;  // The program first. When empty, CommandLine is split.
  Common::String CommandLine;
  bool UseShell = false;  // Hands the one or the other to "/bin/bash -c".
  Common::String WorkingDirectory;
  InputRedirection StdIn;
  Redirection StdOut;
  Redirection StdErr;
  bool MergeErrorIntoOutput = false;                     // StdErr is then ignored.
  std::map<Common::String, Common::String> Environment;  // On top of the service's.
};

// A running program. One thread uses it at a time. Destroying it waits for the program's end.
class Control : Common::NonCopyable {
 public:
  virtual ~Control() = default;

  // -1 after Wait.
  virtual std::int32_t GetProcessId() const = 0;

  // The exit code, the number of the signal that ended the program, or -1. All output has reached
  // the sinks by then. With a time-out other than 0, a program that outlives it is terminated, and
  // so is the wait for output from processes that it left behind.
  virtual std::int32_t Wait(std::uint32_t milliseconds) = 0;
  std::int32_t Wait() { return Wait(0); }

  // Sends SIGKILL and does not wait.
  virtual void Kill() = 0;

  // The piped standard input, once; otherwise null. Destroying it gives the program its end of
  // file.
  virtual std::unique_ptr<File::o_file> TakeInputWriter() = 0;
};

// Returns once the program runs, with no descriptor of the service but its three standard ones.
// Throws Common::Error (process/errors.h), and then leaves no child behind.
std::shared_ptr<Control> Create(const ProcessOptions& options);

}  // namespace ChildProcess
