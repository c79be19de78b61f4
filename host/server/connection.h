#pragma once

#include <chrono>
#include <cstdint>
#include <semaphore>

#include "host/server/router.h"
#include "host/server/socket.h"

namespace Host {

struct ConnectionLimits {
  std::uint32_t headerBytes = 32 * 1024;  // Beyond it: 431.
  std::uint64_t bodyBytes = 1024 * 1024;  // Beyond it: 413.
  std::ptrdiff_t handlers = 8;            // Requests handled at once; the others wait.
  // How long a client may stay idle, take to send a request, or take to read an answer.
  std::chrono::milliseconds patience = std::chrono::seconds(30);
};

// What bounds the requests that handlers work on at once, over all connections. Thread-safe.
using HandlerSlots = std::counting_semaphore<>;

// Speaks HTTP/1.1 on the calling thread until the connection is over. A request holds one of the
// slots from when it has been read until its answer is ready, so a connection that waits for its
// client holds none.
void ServeConnection(Socket socket, const Router& router, const ConnectionLimits& limits,
                     HandlerSlots& slots);

}  // namespace Host
