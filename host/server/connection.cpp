#include "host/server/connection.h"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "common/text/strings.h"
#include "host/server/request.h"

namespace Host {
namespace {

namespace http = boost::beast::http;

using Message = http::request<http::string_body>;
using Parser = http::request_parser<http::string_body>;

constexpr std::size_t kReadSize = 16384;

http::status StatusOfParseError(const boost::system::error_code& error) {
  if (error == http::error::header_limit) return http::status::request_header_fields_too_large;
  if (error == http::error::body_limit) return http::status::payload_too_large;
  return http::status::bad_request;
}

// The plug-in compares names byte for byte, so the standard ones get their usual spelling.
void CopyHeaders(const Message& message, Http::Headers& headers) {
  for (const auto& field : message) {
    const std::string name(field.name() == http::field::unknown ? field.name_string()
                                                                : http::to_string(field.name()));
    if (Common::EqualsIgnoringAsciiCase(name, Http::kRemoteAddressHeader)) continue;
    std::string value;
    if (headers.Get(name, value)) value += ", ";
    headers.Set(name, value.append(field.value()));
  }
}

constexpr std::size_t kBodyCopiedUpTo = 64 * 1024;

// Without the body, the head still gives its length.
std::string Serialize(const Reply& reply, bool keepAlive, bool withBody) {
  const auto status = static_cast<http::status>(reply.status);
  const bool hasContent =
      status != http::status::no_content && status != http::status::not_modified;
  std::string text = "HTTP/1.1 " + std::to_string(reply.status) + ' ';
  text.append(http::obsolete_reason(status)).append("\r\n");
  for (const auto& [name, value] : reply.headers) {
    text.append(name).append(": ").append(value).append("\r\n");
  }
  if (hasContent) text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  text += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (hasContent && withBody) text += reply.body;
  return text;
}

// One of the slots, for as long as it lives.
class Slot : Common::NonCopyable {
 public:
  explicit Slot(HandlerSlots& slots) : slots_(slots) { slots_.acquire(); }
  ~Slot() { slots_.release(); }

 private:
  HandlerSlots& slots_;
};

class Connection {
 public:
  Connection(Socket socket, const Router& router, const ConnectionLimits& limits,
             HandlerSlots& slots)
      : socket_(std::move(socket)), router_(router), limits_(limits), slots_(slots) {}

  void Run() {
    while (std::optional<Message> message = ReadRequest()) {
      const bool keepAlive = message->keep_alive();
      const bool withBody = message->method() != http::verb::head;
      if (!Send(Answer(*message), keepAlive, withBody)) return;
    }
  }

 private:
  Deadline NextDeadline() const { return Deadline::clock::now() + limits_.patience; }

  bool Receive(Deadline deadline) {
    const auto space = input_.prepare(kReadSize);
    const std::size_t count =
        socket_.Read({static_cast<char*>(space.data()), space.size()}, deadline);
    input_.commit(count);
    return count != 0;
  }

  // Nothing when the connection is over. A request that cannot be read has then been refused.
  std::optional<Message> ReadRequest() {
    if (input_.size() == 0 && !Receive(NextDeadline())) return std::nullopt;
    const Deadline deadline = NextDeadline();
    Parser parser;
    parser.header_limit(limits_.headerBytes);
    parser.body_limit(limits_.bodyBytes);

    if (!Parse(parser, &Parser::is_header_done, deadline)) return std::nullopt;
    if (!parser.is_done() &&
        boost::beast::iequals(parser.get()[http::field::expect], "100-continue")) {
      socket_.Write("HTTP/1.1 100 Continue\r\n\r\n", deadline);
    }
    // The parser adds the fields after the last chunk to the header, where they do not belong.
    auto header = parser.chunked() ? std::optional(parser.get().base()) : std::nullopt;
    if (!Parse(parser, &Parser::is_done, deadline)) return std::nullopt;
    if (header) parser.get().base() = std::move(*header);
    return parser.release();
  }

  bool Parse(Parser& parser, bool (Parser::*reached)() const, Deadline deadline) {
    std::size_t headerSize = 0;
    while (!(parser.*reached)()) {
      const bool inHeader = !parser.is_header_done();
      boost::system::error_code error = http::error::need_more;
      const std::size_t used = input_.size() != 0 ? parser.put(input_.data(), error) : 0;
      input_.consume(used);
      if (inHeader) headerSize += used;

      // The parser's own limit forgets the fields of earlier reads, and does not cover the lines
      // around a chunk.
      const std::size_t pending = error == http::error::need_more ? input_.size() : 0;
      if (headerSize + pending > limits_.headerBytes) error = http::error::header_limit;
      if (!error) continue;
      if (error != http::error::need_more) {
        return Send({static_cast<std::uint16_t>(StatusOfParseError(error))}, /*keepAlive=*/false);
      }
      if (!Receive(deadline)) return false;
    }
    return true;
  }

  Reply Answer(Message& message) const {
    const std::optional<Http::Method> method = Http::ParseMethod(message.method_string());
    if (!method) return {Http::Status::kNotFound};
    std::unique_ptr<Http::Request> request = MakeRequest(*method, message.target());
    CopyHeaders(message, request->GetHeaders());
    request->GetHeaders().Set(Http::kRemoteAddressHeader, socket_.PeerAddress());
    request->SetBody(std::make_unique<Http::StringBody>(std::move(message.body())));
    const Slot slot(slots_);
    return router_.Dispatch(std::move(request));
  }

  // True when the connection goes on.
  bool Send(const Reply& reply, bool keepAlive, bool withBody = true) {
    const Deadline deadline = NextDeadline();
    // A large body goes out where it is rather than copied behind the head.
    const bool apart = withBody && reply.body.size() > kBodyCopiedUpTo;
    if (!socket_.Write(Serialize(reply, keepAlive, withBody && !apart), deadline)) return false;
    if (apart && !socket_.Write(reply.body, deadline)) return false;
    if (!keepAlive) socket_.Drain(deadline);
    return keepAlive;
  }

  Socket socket_;
  const Router& router_;
  const ConnectionLimits& limits_;
  HandlerSlots& slots_;
  boost::beast::flat_buffer input_;
};

}  // namespace

void ServeConnection(Socket socket, const Router& router, const ConnectionLimits& limits,
                     HandlerSlots& slots) {
  Connection(std::move(socket), router, limits, slots).Run();
}

}  // namespace Host
