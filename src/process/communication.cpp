#include "process/communication.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "common/diagnostics/trace.h"
#include "file/errors.h"
#include "process/errors.h"
#include "process/fork.h"
#include "process/messages.h"

namespace ChildProcess {
namespace {

constexpr std::size_t kBufferSize = 4096;

Common::FileDescriptor MakeEvent() {
  Common::FileDescriptor event(eventfd(0, EFD_CLOEXEC));
  if (!event) throw PipeError(Common::MakePosixError(errno));
  return event;
}

}  // namespace

OutputCommunicationLogic::OutputCommunicationLogic(Common::FileDescriptor pipe,
                                                   std::shared_ptr<File::o_file> sink)
    : pipe_(std::move(pipe)), stop_(MakeEvent()), sink_(std::move(sink)), thread_([this] {
        Communicate();
        return 0;
      }) {}

void OutputCommunicationLogic::StopAt(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (!thread_.Wait(std::max<std::int64_t>(left.count(), 0))) eventfd_write(stop_.Get(), 1);
}

void OutputCommunicationLogic::Communicate() {
  bool open = true;
  while (open && AwaitOutput()) open = CopySome(kBufferSize) != 0;

  // Only what is there now, since another process may go on writing for ever.
  int held = 0;
  if (open) ioctl(pipe_.Get(), FIONREAD, &held);
  for (std::size_t count = 1; held > 0 && count != 0; held -= static_cast<int>(count))
    count = CopySome(held);

  if (!sink_) return;
  sink_->Flush();
  const Common::Error error = sink_->TakeError();
  if (error.IsFailure() && error.GetCode() != File::kNotSupported)
    Common::Trace(Common::kLogError, PipeError(error));
}

bool OutputCommunicationLogic::AwaitOutput() const {
  pollfd sources[] = {{stop_.Get(), POLLIN, 0}, {pipe_.Get(), POLLIN, 0}};
  TEMP_FAILURE_RETRY(poll(sources, std::size(sources), -1));
  return sources[0].revents == 0;
}

std::size_t OutputCommunicationLogic::CopySome(std::size_t limit) {
  char buffer[kBufferSize];
  const ssize_t count =
      TEMP_FAILURE_RETRY(read(pipe_.Get(), buffer, std::min(limit, sizeof buffer)));
  if (count < 0) Common::Trace(Common::kLogError, PipeError(Common::MakePosixError(errno)));
  if (count <= 0) return 0;

  if (sink_) sink_->Write(buffer, count);
  if (sink_ && sink_->Bad())
    Common::Trace(Common::kLogError, PipeError(std::exchange(sink_, nullptr)->TakeError()));
  return count;
}

std::size_t InputCommunicationLogic::Write(const void* data, std::size_t size) {
  if (Bad()) return 0;

  sigset_t brokenPipe;
  sigset_t saved;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &brokenPipe, &saved);

  const ssize_t count = TEMP_FAILURE_RETRY(write(pipe_.Get(), data, size));
  if (count < 0) {
    SetError(errno == EPIPE ? Common::Error(kInputClosed, InputClosedKey)
                            : PipeError(Common::MakePosixError(errno)));
  }
  // A write that the closing cut short raises the signal too.
  if (count != static_cast<ssize_t>(size)) {
    const timespec noWait{};
    TEMP_FAILURE_RETRY(sigtimedwait(&brokenPipe, nullptr, &noWait));
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return std::max<ssize_t>(count, 0);
}

}  // namespace ChildProcess
