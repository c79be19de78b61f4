// The client side of HTTP, free of the library that does the work.
#pragma once

#include <memory>

#include "common/non_copyable.h"
#include "net/header_names.h"
#include "net/transport_records.h"

namespace Http {

namespace TransportText {
inline constexpr char kForm[] = "application/x-www-form-urlencoded";
inline constexpr char kBasicPrefix[] = "Basic ";
}  // namespace TransportText

// An empty user means no authentication.
struct BasicCredentials {
  Common::String user;
  Common::String password;
};

// Empty credentials mean no header.
struct AuthorizationHeader {
  std::string scheme;
  std::string credentials;
};

struct FilePart {
  std::string name;         // Empty for "filepart".
  std::string description;  // Not sent by the libcurl transport.
  std::string fileName;
  std::string contentType;
  std::vector<std::uint8_t> data;
};

// Sends requests to one server, on the calling thread. Thread-safe.
//
// Any HTTP status is a result; a failed exchange is thrown as Common::Error (net/errors.h). When
// the request has a completion, that gets the outcome instead and a result with kHandedOver is
// returned.
class Transport : Common::NonCopyable {
 public:
  static constexpr std::int64_t kHandedOver = 100;

  virtual ~Transport() = default;

  virtual TransportResult Head(const TransportRequest& request) = 0;
  virtual TransportResult Get(const TransportRequest& request) = 0;
  virtual TransportResult Post(const TransportRequest& request) = 0;
  // Sends the part in place of the request's body.
  virtual TransportResult PostMultipart(const TransportRequest& request, const FilePart& part) = 0;
  virtual TransportResult Put(const TransportRequest& request) = 0;
  // Sends the body only when it is not empty.
  virtual TransportResult Delete(const TransportRequest& request) = 0;
  virtual TransportResult Patch(const TransportRequest& request) = 0;
};

// The service offers one as ComponentId::HttpTransport. Throws Common::Error.
class TransportFactory : Common::NonCopyable {
 public:
  virtual ~TransportFactory() = default;

  virtual std::unique_ptr<Transport> Create(const ServerAddress& server,
                                            const BasicCredentials& credentials) = 0;
  virtual std::unique_ptr<Transport> Create(const ServerAddress& server,
                                            const AuthorizationHeader& authorization) = 0;
};

// The other interface of ComponentId::HttpTransport.
class TransportSettings {
 public:
  virtual ~TransportSettings() = default;

  // Call it before creating a transport, which then follows the machine's current settings.
  virtual void Refresh() = 0;
};

}  // namespace Http
