#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Network {

// Learns a server's public keys from a TLS 1.2 handshake that accepts every certificate and sends
// no server name. The result is their SHA-256 digests in hexadecimal, each once, joined by "+".
//
// Each connect and the handshake get `timeout`. After a failure the result holds the keys seen so
// far, which may be none. Raises no SIGPIPE.
std::string ProbePublicKeys(const std::string& host, std::uint32_t port,
                            std::chrono::milliseconds timeout);

}  // namespace Network
