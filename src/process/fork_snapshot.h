#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "process/fork.h"

namespace ChildProcess {

// The step at which a child failed. Of the steps that there are three of, the first is named; the
// number of the handle is added.
enum Stage : std::uint32_t {
  kNoFailure = 0,
  kOpenNull = 1,
  kOpenFile = 2,
  kConnectFile = 5,
  kConnectNull = 8,
  kMerge = 11,
  kConnectPipe = 12,
  kChangeDirectory = 15,
  kSetEnvironment = 16,
  kExecute = 17,
};

inline constexpr char kNullDevice[] = "/dev/null";

// What a child that could not execute its program writes to the result pipe.
struct ForkResult {
  std::uint32_t errorNumber;
  std::uint32_t stage;
};

// All that the child needs, prepared before the fork: another thread may hold the allocator's or
// the environment's lock at that moment, so the child makes only async-signal-safe calls.
class ForkSnapshot : Common::NonCopyable {
 public:
  // The context must outlive this.
  explicit ForkSnapshot(const ForkContext& context);

  // In the child. `pipes` are its ends, by handle; they and `resultPipe` must be above 2.
  [[noreturn]] void Run(const std::array<int, 3>& pipes, int resultPipe);

 private:
  std::uint32_t Prepare(const std::array<int, 3>& pipes, int resultPipe) const;
  std::uint32_t Connect(int handle, int pipe) const;
  void Execute();

  const ForkContext& context_;
  bool environmentIsValid_ = true;
  std::vector<std::string> variables_;
  std::vector<std::string> candidates_;  // Where the program may lie, by the child's PATH.
  std::vector<const char*> environment_;
  std::vector<const char*> arguments_;  // After a slot for the shell that runs a plain script.
};

}  // namespace ChildProcess
