#pragma once

#include <chrono>
#include <cstdint>

#include "host/server/router.h"
#include "host/server/socket.h"

namespace Host {

struct ConnectionLimits {
  std::uint32_t headerBytes = 32 * 1024;       // Beyond it: 431.
  std::uint64_t bodyBytes = 16 * 1024 * 1024;  // Beyond it: 413.
  // How long a client may stay idle, take to send a request, or take to read an answer.
  std::chrono::milliseconds patience = std::chrono::seconds(30);
};

// Speaks HTTP/1.1 on the calling thread until the connection is over.
void ServeConnection(Socket socket, const Router& router, const ConnectionLimits& limits);

}  // namespace Host
