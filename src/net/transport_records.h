// An outbound HTTP exchange as plain values.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/error/error.h"

namespace Http {

struct ServerAddress {
  std::string address;  // Usually a scheme and a host, without a path.
  std::uint32_t port = 80;
};

// Microseconds from the start of the request; 0 for what was not measured.
struct TransportTimings {
  std::int64_t nameLookup = 0;
  std::int64_t connect = 0;
  std::int64_t tlsHandshake = 0;
  std::int64_t readyToTransfer = 0;
  std::int64_t firstByte = 0;
  std::int64_t redirects = 0;
};

struct TransportResult {
  std::map<std::string, std::string> headers;
  std::vector<std::uint8_t> body;
  std::int64_t code = 0;                    // The HTTP status of the last response.
  double totalTime = 0;                     // In seconds.
  std::optional<TransportTimings> timings;  // Only when the request asked for them.
  ServerAddress server;
};

// The callbacks run on the thread that sends the request, within that call.
struct TransportRequest {
  std::string path;  // Appended to the server's address.
  std::map<std::string, std::string> headers;
  std::vector<std::uint8_t> body;
  std::map<std::string, std::string> query;  // Not yet escaped.
  // When set, it gets the outcome, which is then neither returned nor thrown.
  std::function<void(const Common::Error& error, TransportResult& result)> completion;
  bool collectTimings = false;
  // For a request whose answer says where secrets go next: like one with a body or credentials, it
  // follows no redirect to another scheme, host or port.
  bool staysInOrigin = false;
  // Called with byte counts during the transfer. Setting `cancel` aborts it.
  std::function<void(std::int64_t downloadTotal, std::int64_t downloadNow, std::int64_t uploadTotal,
                     std::int64_t uploadNow, bool& cancel)>
      progress;
};

}  // namespace Http
