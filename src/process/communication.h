// The service's ends of a child's pipes.
#pragma once

#include <chrono>
#include <memory>

#include "common/system/file_descriptor.h"
#include "common/thread/thread.h"
#include "file/file.h"

namespace ChildProcess {

// Copies a pipe into a sink, on a thread of its own, until the end of file. Errors are traced;
// after one of the sink the rest is read and dropped, so that the child never blocks.
class OutputCommunicationLogic : Common::NonCopyable {
 public:
  OutputCommunicationLogic(Common::FileDescriptor pipe, std::shared_ptr<File::o_file> sink);
  // Waits for the copying to end.
  ~OutputCommunicationLogic() { thread_.Join(); }

  // If the end of file has not come by then, ends the copying with what the pipe holds.
  void StopAt(std::chrono::steady_clock::time_point deadline);

 private:
  void Communicate();
  // False when asked to stop.
  bool AwaitOutput() const;
  // The number of bytes, at most `limit`; 0 at the end or on failure.
  std::size_t CopySome(std::size_t limit);

  const Common::FileDescriptor pipe_;
  const Common::FileDescriptor stop_;   // An event that becomes readable.
  std::shared_ptr<File::o_file> sink_;  // Null once it has failed.
  Common::Thread thread_;
};

// Writes to a child's standard input, with one system call for each Write. A closed input gives
// kInputClosed and no SIGPIPE.
class InputCommunicationLogic final : public File::o_file {
 public:
  explicit InputCommunicationLogic(Common::FileDescriptor pipe) : pipe_(std::move(pipe)) {}

  std::size_t Write(const void* data, std::size_t size) override;

 private:
  const Common::FileDescriptor pipe_;
};

}  // namespace ChildProcess
