// TCP sockets whose waits end at a deadline or when the server stops.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/system/file_descriptor.h"
#include "common/thread/lock.h"

namespace Host {

using Deadline = std::chrono::steady_clock::time_point;

// Once raised it stays so. Thread-safe.
class StopSignal {
 public:
  StopSignal();

  // Also ends the input of the sockets that it watches, which wakes their readers.
  void Raise();
  bool IsRaised() const { return raised_; }
  // True when the descriptor became ready for the poll events before the deadline and the signal.
  // With the descriptor -1 it just waits for those two.
  bool WaitUntilReady(int descriptor, short events, Deadline deadline) const;

  // A socket is watched from when it is accepted until just before it is closed.
  void Watch(int socket) const;
  void Forget(int socket) const;

 private:
  Common::FileDescriptor event_;
  std::atomic<bool> raised_ = false;
  mutable Common::PlainMutex mutex_;
  mutable std::unordered_set<int> watched_ ZQM_GUARDED_BY(mutex_);
};

// A connection, used by one thread at a time but for Shutdown. It waits for input inside the read
// itself, which costs the kernel less than a poll before each read.
class Socket {
 public:
  // The descriptor must be a blocking one.
  Socket(Common::FileDescriptor descriptor, std::string peer, const StopSignal& stop);
  Socket(Socket&& other) noexcept;
  ~Socket();

  // Numeric, without the port. An IPv4 peer of an IPv6 socket has its IPv4 form.
  const std::string& PeerAddress() const { return peer_; }

  // The number of bytes read; 0 at the end of the input, on failure and when the wait ended.
  std::size_t Read(std::span<char> buffer, Deadline deadline);
  // Waits until something has come, which it leaves to be read. False at the end of the input, on
  // failure and when the wait ended.
  bool AwaitInput(Deadline deadline);
  // Whether something has come that is still to be read. Does not wait. Any thread may call it.
  bool HasInput() const;
  // Of the bytes, as many as the socket takes now, without a wait: their number, or nothing on
  // failure.
  std::optional<std::size_t> Write(std::string_view bytes);
  // Waits until the socket can take more of a write. False at the deadline and on failure; it goes
  // on after the server stops.
  bool AwaitRoom(Deadline deadline);
  // Ends the output and discards what the peer still sends. Closing with unread input would reset
  // the connection, and the peer might lose the last answer.
  void Drain(Deadline deadline);
  // Ends both directions, which wakes a read or write under way. Any thread may call it.
  void Shutdown() const;

 private:
  // False when the deadline has passed. Otherwise the next read waits at most until it.
  bool LimitReadWait(Deadline deadline);
  // As recv with `flags`, waiting as Read does.
  std::size_t Receive(std::span<char> buffer, int flags, Deadline deadline);

  Common::FileDescriptor descriptor_;
  std::string peer_;
  const StopSignal& stop_;
  std::chrono::milliseconds readWait_{0};  // As the socket has it; 0 is for ever.
};

// Whether `endpoint` is one that a Listener takes: a numeric address, an IPv6 one in brackets, and
// a port from 0 to 65535, as "127.0.0.1:8700" or "[::1]:0".
bool IsNumericEndpoint(const std::string& endpoint);

// What a refusal to listen says to do where the system refused with that errno.
struct ListenRemedy {
  int error = 0;
  std::string_view words;
};

class Listener {
 public:
  // "127.0.0.1:8700" or "[::1]:8700"; port 0 takes a free one. Throws Common::Error, whose text
  // ends with the words of the remedy for the errno where `remedies` hold one. A broadcast or
  // multicast address, which the system would take though no client reaches it, is refused as one
  // that is none of this machine's, with EADDRNOTAVAIL.
  explicit Listener(const std::string& endpoint, std::span<const ListenRemedy> remedies = {});

  // In the same form, with the port that was taken.
  std::string Endpoint() const;

  // Waits for a connection. Nothing once the signal is raised, or when one waits that the process
  // lacks the descriptor or the memory to take (EMFILE, ENFILE, ENOMEM, ENOBUFS): `lacking` is then
  // that error, and 0 otherwise.
  std::optional<Socket> Accept(const StopSignal& stop, int& lacking);
  // Takes the connection that waits with the descriptor kept for it, closes it unanswered, and
  // keeps a descriptor again for the next one. False when it still cannot be taken.
  bool Refuse();

 private:
  Common::FileDescriptor descriptor_;
  Common::FileDescriptor spare_;  // Kept for Refuse.
};

}  // namespace Host
