#include "host/server/connection.h"

#include <algorithm>
#include <string_view>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "common/text/strings.h"
#include "host/errors.h"
#include "host/platform/logging.h"
#include "host/server/request.h"
#include "net/header_names.h"

namespace Host {
namespace {

namespace http = boost::beast::http;

using Message = http::request<http::string_body>;
using Parser = http::request_parser<http::string_body>;

constexpr std::size_t kReadSize = 16384;
constexpr std::string_view kChunked = "chunked";

// A request that cannot be read whole: the status of its answer, or kNoAnswer when the connection
// is over.
using Refusal = std::uint16_t;
constexpr Refusal kNoAnswer = 0;

Refusal RefusalOfParseError(const boost::system::error_code& error) {
  http::status status = http::status::bad_request;
  if (error == http::error::header_limit) status = http::status::request_header_fields_too_large;
  if (error == http::error::body_limit) status = http::status::payload_too_large;
  return static_cast<Refusal>(status);
}

// Of a chunked body's framing between two pieces of data, as far as it has come from the start of a
// chunk's line: the longer of that line, its CRLF included, and what follows it, the trailer
// section (its fields and its empty line). The parser takes each chunk's line alone, but the last
// one only together with the trailer.
std::size_t LongestFraming(std::string_view framing) {
  const std::size_t lineEnd = framing.find("\r\n");
  if (lineEnd == framing.npos) return framing.size();
  const std::size_t line = lineEnd + 2;
  return std::max(line, framing.size() - line);
}

// Whether the request was refused at the door, for who sent it or where from: 401 or 403 without
// an error document. A handler that fails its own work, as a registration that its server refuses,
// answers with one, whatever the status.
bool IsRefusal(const Reply& reply) {
  if (reply.status != Http::Status::kUnauthorized && reply.status != Http::Status::kForbidden) {
    return false;
  }
  const auto type = reply.headers.find(Http::kContentTypeHeader);
  return type == reply.headers.end() || type->second != Http::kJsonContentType;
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

// A connection's socket, which its thread reads only through a wait for the client, and writes
// waiting for the client only while the socket can take no more: so the host waits for its client
// only while the request holds no place and ConnectionState knows that it waits.
class ClientSocket : Common::NonCopyable {
 public:
  ClientSocket(Socket socket, ConnectionState& state) : socket_(std::move(socket)), state_(state) {
    state_.Attach(socket_);
  }
  ~ClientSocket() { state_.Detach(); }

  const std::string& PeerAddress() const { return socket_.PeerAddress(); }

  // While it lives, the host waits for the client, and the request gives its place back.
  class Wait : Common::NonCopyable {
   public:
    Wait(ClientSocket& client, std::optional<Place>& place)
        : waiting_(client.state_), socket_(client.socket_) {
      if (place) place->Give();
    }

    Socket* operator->() const { return &socket_; }
    // False when the connection closes: what the wait brought is then not acted on.
    [[nodiscard]] bool Leave() { return waiting_.Leave(); }

   private:
    ConnectionState::Waiting waiting_;
    Socket& socket_;
  };

  // False unless all was written. What the socket takes at once goes out with no wait, so that a
  // close for a newcomer never cuts it; only once it can take no more does the host wait for the
  // client, and goes on only if the connection is not closing.
  bool Write(std::string_view bytes, Deadline deadline, std::optional<Place>& place) {
    for (;;) {
      const std::optional<std::size_t> written = socket_.Write(bytes);
      if (!written) return false;
      bytes.remove_prefix(*written);
      if (bytes.empty()) return true;
      Wait client(*this, place);
      if (!client->AwaitRoom(deadline) || !client.Leave()) return false;
    }
  }

 private:
  Socket socket_;
  ConnectionState& state_;
};

class Connection {
 public:
  Connection(Socket socket, ConnectionShared& shared, ConnectionState& state)
      : client_(std::move(socket), state), shared_(shared), limits_(shared.limits), state_(state) {}

  void Run() {
    while (ReadHead()) {
      const bool keepAlive = parser_->get().keep_alive();
      const bool withBody = parser_->get().method() != http::verb::head;
      const std::optional<Reply> reply = Answer();
      if (!reply) return;
      // A body left unread would be taken for the next request; one that was refused is not known
      // to have ended where the parser stopped.
      if (!Send(*reply, keepAlive && parser_->is_done() && !refusal_, withBody)) return;
    }
  }

  // The request's body, read whole. Throws when it cannot be, and the connection then answers for
  // the request itself.
  std::string ReadBody(HeldBytes& held) {
    if (!refusal_ && !parser_->is_done()) refusal_ = ReceiveBody(held);
    if (refusal_) throw Failure("the request's body could not be read");
    return std::move(parser_->get().body());
  }

 private:
  Deadline NextDeadline() const { return Deadline::clock::now() + limits_.patience; }

  // False when the connection is over, also when it closed as the read brought something: a head
  // that came so is not judged, and a body not handed on.
  bool Receive(Deadline deadline) {
    const auto space = input_.prepare(kReadSize);
    ClientSocket::Wait client(client_, place_);
    const std::size_t count =
        client->Read({static_cast<char*>(space.data()), space.size()}, deadline);
    input_.commit(count);
    return client.Leave() && count != 0;
  }

  // False when the connection is over. What has come of the request stays in the socket until the
  // request is under way, so that ConnectionState sees it there.
  bool AwaitRequest() {
    const ClientSocket::Wait client(client_, place_);
    return client->AwaitInput(NextDeadline());
  }

  // False when the connection closes, also as the place is taken. A place that is free is taken
  // at once, so that a request judged, or whose body has come, waits for no turn and goes on; only
  // one that waits for its turn may be closed meanwhile.
  bool TakePlace() {
    if (place_->TryTake()) return true;
    ConnectionState::Waiting waiting(state_);
    return place_->Take(state_.Closing()) && waiting.Leave();
  }

  // False when the connection is over. A head that cannot be read has then been refused. One of
  // which something has been read already, behind a pipelined request, is under way since the
  // answer before it ended.
  bool ReadHead() {
    if (input_.size() == 0) {
      if (!AwaitRequest()) return false;
      state_.BeginRequest();
    }
    parser_.emplace();
    parser_->header_limit(limits_.headerBytes);
    parser_->body_limit(limits_.bodyBytes);
    std::optional<Refusal> refusal = Parse(&Parser::is_header_done, NextDeadline());
    if (!refusal) refusal = CodingRefusal();
    if (!refusal) return true;
    if (Judge(nullptr) && *refusal != kNoAnswer) Send({*refusal}, /*keepAlive=*/false);
    return false;
  }

  // Only a body under the chunked coding alone is read. One under a coding that does not end in
  // chunked ends where nothing can tell, so reading the next request after it would serve what its
  // sender put in the body; one under more codings would reach the handler still coded.
  std::optional<Refusal> CodingRefusal() const {
    const auto [first, end] = parser_->get().equal_range(http::field::transfer_encoding);
    if (first == end) return std::nullopt;
    std::string codings;
    for (auto field = first; field != end; ++field) {
      codings.append(field == first ? "" : ",").append(field->value());
    }
    if (Common::EqualsIgnoringAsciiCase(Common::Trim(codings), kChunked)) {
      return std::nullopt;
    }
    const std::string_view last = std::string_view(codings).substr(codings.rfind(',') + 1);
    return Common::EqualsIgnoringAsciiCase(Common::Trim(last.substr(0, last.find(';'))), kChunked)
               ? Http::Status::kNotImplemented
               : Http::Status::kBadRequest;
  }

  // A body of unknown length counts as one of the largest.
  std::optional<Refusal> ReceiveBody(HeldBytes& held) {
    const std::uint64_t size = parser_->content_length().value_or(limits_.bodyBytes);
    if (!held.Take(shared_.bodies, tokenFree_ ? &shared_.tokenFreeBodies : nullptr, size)) {
      return Http::Status::kServiceUnavailable;
    }
    const Deadline deadline = NextDeadline();
    if (boost::beast::iequals(parser_->get()[http::field::expect], "100-continue") &&
        !client_.Write("HTTP/1.1 100 Continue\r\n\r\n", deadline, place_)) {
      return kNoAnswer;
    }
    const std::optional<Refusal> refusal = Parse(&Parser::is_done, deadline);
    if (!place_->Held() && !TakePlace()) return kNoAnswer;
    return refusal;
  }

  // Nothing once the parser has reached the state.
  std::optional<Refusal> Parse(bool (Parser::*reached)() const, Deadline deadline) {
    // Each part that the parser reads is counted alone: the head, and of a chunked body each line
    // and the trailer section. Of the head it may take the request line before the fields have
    // come. Its own limit forgets what earlier reads brought, and does not cover the framing.
    std::size_t headTaken = 0;
    while (!(*parser_.*reached)()) {
      boost::system::error_code error = http::error::need_more;
      const bool inHead = !parser_->is_header_done();
      // The end of a chunk's data is a line of its own, which the parser takes with the next line.
      const bool afterData = !parser_->get().body().empty();
      const std::size_t bodyBefore = parser_->get().body().size();
      const std::string_view came(static_cast<const char*>(input_.data().data()), input_.size());
      const std::size_t used = came.empty() ? 0 : parser_->put(input_.data(), error);
      const bool data = parser_->get().body().size() != bodyBefore;
      // What has come of the part that it reads: what it took, or all that came while it needs
      // more.
      std::string_view part = came.substr(0, error == http::error::need_more ? came.npos : used);
      std::size_t longest = 0;
      if (inHead) {
        longest = headTaken + part.size();
        headTaken += used;
      } else if (!data) {
        if (afterData) part.remove_prefix(std::min<std::size_t>(2, part.size()));
        longest = LongestFraming(part);
      }
      input_.consume(used);
      if (longest > limits_.headerBytes) error = http::error::header_limit;
      if (!error) continue;
      if (error != http::error::need_more) return RefusalOfParseError(error);
      if (!Receive(deadline)) return kNoAnswer;
    }
    return std::nullopt;
  }

  // Nothing when the connection is over unanswered.
  std::optional<Reply> Answer();

  // True when the connection goes on. The host waits for its client while the socket can take no
  // more of the answer, as ClientSocket::Write does, and after the connection's last answer until
  // its client closes; the request ends once the answer's last byte is sent.
  bool Send(const Reply& reply, bool keepAlive, bool withBody = true) {
    const Deadline deadline = NextDeadline();
    // A large body goes out where it is rather than copied behind the head.
    const bool apart = withBody && reply.body.size() > kBodyCopiedUpTo;
    const std::string head = Serialize(reply, keepAlive, withBody && !apart);
    const Deadline answered = Deadline::clock::now();
    if (!client_.Write(head, deadline, place_) ||
        (apart && !client_.Write(reply.body, deadline, place_))) {
      return false;
    }
    state_.EndRequest(keepAlive ? input_.size() : 0, answered);
    if (keepAlive) return true;
    ClientSocket::Wait(client_, place_)->Drain(deadline);
    return false;
  }

  // Whether the request draws on the places and the budget of those without a token, and until
  // when its connection is a token holder's. Each request is judged on its own token, which may
  // have expired since the last one; one without headers to judge has none. False when the
  // connection closes: the request is then neither run nor answered.
  [[nodiscard]] bool Judge(const Http::Headers* headers) {
    std::optional<Deadline> acceptedUntil;
    if (headers != nullptr) {
      acceptedUntil = shared_.holdsToken ? shared_.holdsToken(*headers) : Deadline::max();
    }
    if (!state_.Judge(acceptedUntil)) return false;
    tokenFree_ = !state_.HoldsToken(Deadline::clock::now());
    return true;
  }

  ClientSocket client_;
  ConnectionShared& shared_;
  const ConnectionLimits& limits_;
  ConnectionState& state_;
  boost::beast::flat_buffer input_;
  std::optional<Parser> parser_;    // Of the request under way.
  std::optional<Place> place_;      // Of the request under way.
  std::optional<Refusal> refusal_;  // Of the request under way, when its body could not be read.
  bool tokenFree_ = false;          // Of the request under way.
};

// The body of a request as it arrives, read when a handler first asks for it. Until then it is not
// complete.
class ArrivingBody final : public Http::Body {
 public:
  explicit ArrivingBody(Connection& connection) : connection_(connection) {}

  bool IsComplete() const override { return bytes_ != nullptr; }
  const std::uint8_t* GetData(std::uint64_t wanted) override { return Read().GetData(wanted); }
  std::uint64_t GetSize() const override { return Read().GetSize(); }
  std::shared_ptr<Http::Async::Job> WriteAsync(Http::Streams::AsyncOutputStream& stream,
                                               Http::Streams::AsyncWriteHandler& handler) override {
    return Read().WriteAsync(stream, handler);
  }

 private:
  Http::Body& Read() const {
    if (bytes_ == nullptr) bytes_ = std::make_unique<Http::StringBody>(connection_.ReadBody(held_));
    return *bytes_;
  }

  Connection& connection_;
  mutable HeldBytes held_;  // For as long as the bytes live.
  mutable std::unique_ptr<Http::StringBody> bytes_;
};

std::optional<Reply> Connection::Answer() {
  refusal_.reset();
  const Message& head = parser_->get();
  const std::optional<Http::Method> method = Http::ParseMethod(head.method_string());
  if (!method) {
    if (!Judge(nullptr)) return std::nullopt;
    return Reply{Http::Status::kNotFound};
  }
  std::unique_ptr<Http::Request> request = MakeRequest(*method, head.target());
  CopyHeaders(head, request->GetHeaders());
  request->GetHeaders().Set(Http::kRemoteAddressHeader, client_.PeerAddress());
  request->SetBody(std::make_unique<ArrivingBody>(*this));

  if (!Judge(&request->GetHeaders())) return std::nullopt;
  // Settled before the answer is sent, so that a client that has it finds the lines in the log.
  std::optional<TokenFreeLines> lines;
  if (tokenFree_) lines.emplace();
  place_.emplace(shared_.places, tokenFree_ ? &shared_.tokenFreePlaces : nullptr);
  if (!TakePlace()) return std::nullopt;
  Reply reply = shared_.router.Dispatch(std::move(request));
  place_.reset();
  // One whose body the host did not read whole, as when it closed the connection, is refused.
  if (lines) {
    lines->Settle(refusal_ || IsRefusal(reply) ? RequestOutcome::kRefused
                                               : RequestOutcome::kServed);
  }
  if (!refusal_) return reply;
  if (*refusal_ == kNoAnswer) return std::nullopt;
  return Reply{*refusal_};
}

}  // namespace

bool ConnectionState::Change(std::uint32_t on, std::uint32_t off) {
  std::uint32_t flags = flags_;
  do {
    if ((flags & kClosing) != 0) return false;
  } while (!flags_.compare_exchange_weak(flags, ((flags | on) & ~off) + kChange));
  return true;
}

// The next request, where something of it has been read, is under way, and its head has yet to be
// judged.
void ConnectionState::EndRequest(std::size_t nextRead, Deadline answered) {
  since_ = answered.time_since_epoch().count();
  Change(0, nextRead == 0 ? kUnderWay | kJudged : kJudged);
}

bool ConnectionState::Judge(std::optional<Deadline> acceptedUntil) {
  acceptedUntil_ = acceptedUntil.value_or(Deadline::min()).time_since_epoch().count();
  return Change(kJudged, 0);
}

bool ConnectionState::HoldsToken(Deadline now) const {
  return now < Deadline(Deadline::duration(acceptedUntil_.load()));
}

// What it finds holds only if the flags are the same when Close comes: had its thread moved on
// meanwhile, it might have judged a head, or read what the socket no longer holds.
std::optional<ConnectionState::Look> ConnectionState::Closable(Deadline now) const {
  const std::uint32_t flags = flags_;
  if ((flags & kClosing) != 0) return std::nullopt;
  const bool holdsToken = HoldsToken(now);
  const bool waiting = (flags & kWaiting) != 0;
  if (holdsToken) {
    if (!waiting || (flags & kUnderWay) != 0 || HasInput()) return std::nullopt;
  } else if (!waiting && (flags & (kUnderWay | kJudged)) != kUnderWay) {
    // The host works on its request, whose head it has judged, or between requests.
    return std::nullopt;
  }
  return Look{Rank(holdsToken, Deadline(Deadline::duration(since_.load()))), flags};
}

void ConnectionState::Attach(const Socket& socket) {
  const Common::ScopedLock lock(mutex_);
  socket_ = &socket;
  if (IsClosing()) socket_->Shutdown();
}

void ConnectionState::Detach() {
  const Common::ScopedLock lock(mutex_);
  socket_ = nullptr;
}

bool ConnectionState::Close(const Look& look) {
  std::uint32_t flags = look.flags;
  if (!flags_.compare_exchange_strong(flags, look.flags | kClosing)) return false;
  close_.request_stop();
  const Common::ScopedLock lock(mutex_);
  if (socket_ != nullptr) socket_->Shutdown();
  return true;
}

bool ConnectionState::HasInput() const {
  const Common::ScopedLock lock(mutex_);
  return socket_ != nullptr && socket_->HasInput();
}

void ServeConnection(Socket socket, ConnectionShared& shared, ConnectionState& state) {
  Connection connection(std::move(socket), shared, state);
  connection.Run();
  // Before its socket closes, so that a client that sees the end finds its place free.
  state.End();
}

}  // namespace Host
