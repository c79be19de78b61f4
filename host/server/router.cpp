/*
 * Picks the handler for a request and turns its possibly asynchronous answer into a plain Reply.
 * Register compiles each route's expression; Dispatch tries the routes in the order of
 * registration and passes the request to CallHandler. That runs Answer, which blocks on an Outcome
 * twice, once for the handler and once for the body, and turns whatever is thrown into a 500.
 * Dispatch only reads the routes and takes no lock, so registration must be over before it starts.
 */
#include "host/server/router.h"

#include <cinttypes>
#include <condition_variable>
#include <optional>

#include <re2/re2.h>

#include "common/diagnostics/log.h"
#include "common/thread/lock.h"
#include "host/errors.h"
#include "host/server/request.h"

namespace Host {
namespace {

// A result that may be delivered from another thread.
class Outcome final : public Http::Server::RequestCompletion,
                      public Http::Streams::AsyncWriteHandler {
 public:
  void Complete(const Common::Error& result) override {
    const Common::ScopedLock lock(mutex_);
    result_ = result;
    // Notifies under the mutex, because the Outcome lives on the waiting thread's stack: once the
    // mutex is free, Wait may return and the condition variable may be gone.
    delivered_.notify_one();
  }
  void OnWriteFinished(const Common::Error& result) override { Complete(result); }

  // Returns at once when the result came first, as it does when Complete runs inside the call that
  // was given this object. There is no time limit, so the thread stays here until somebody
  // completes it.
  Common::Error Wait() {
    Common::UniqueLock lock(mutex_);
    delivered_.wait(lock.Native(), [this]() ZQM_REQUIRES(mutex_) { return result_.has_value(); });
    return *result_;
  }

 private:
  Common::PlainMutex mutex_;
  std::condition_variable delivered_;
  std::optional<Common::Error> result_ ZQM_GUARDED_BY(mutex_);
};

// Copies a response's headers and body. Each write is over inside its call.
class ReplyWriter final : public Http::HeaderVisitor, public Http::Streams::AsyncOutputStream {
 public:
  explicit ReplyWriter(Reply& reply) : reply_(reply) {}

  void Visit(const std::string& name, const std::string& value) override {
    // A name visited again replaces the earlier value.
    reply_.headers[name] = value;
  }

  Common::Error Cancel(const Common::Error&) override { return {}; }
  void WriteAsync(const Http::BlockList& blocks,
                  std::shared_ptr<Http::Streams::AsyncWriteHandler> handler) override {
    for (const auto& [data, length] : blocks) {
      // The bytes are copied before the handler hears that the write is finished, so the blocks
      // need not outlive this call.
      reply_.body.append(reinterpret_cast<const char*>(data.get()), length);
    }
    handler->OnWriteFinished(Common::SuccessError);
  }

 private:
  Reply& reply_;
};

Reply Answer(Http::Server::RequestHandler& handler, std::unique_ptr<Http::Request> request) {
  std::unique_ptr<Http::Response> response;
  Outcome handled;
  // What Handle returns is kept until the function ends, and the response is not looked at before
  // Wait returns, since another thread may still be filling it in until then.
  const auto handling = handler.Handle(std::move(request), response, handled);
  handled.Wait().ThrowIfFailure();
  if (response == nullptr) throw Failure("the handler gave no response");

  Reply reply{response->GetStatus()};
  // Statuses from 100 to 199 are interim and announce another response, and a status line has room
  // for three digits only.
  if (reply.status < 200 || reply.status > 999) throw Failure("the response has no final status");
  ReplyWriter writer(reply);
  response->GetHeaders().Visit(writer);
  // A second Outcome, because the first already holds a result and its Wait would not block.
  Outcome written;
  const auto writing = response->GetBody().WriteAsync(writer, written);
  written.Wait().ThrowIfFailure();
  return reply;
}

// Enough for the literal part of any route.
constexpr int kBoundLength = 128;

}  // namespace

Reply CallHandler(Http::Server::RequestHandler& handler, std::unique_ptr<Http::Request> request) {
  // Read now, since the request is moved away before a failure can be logged.
  const std::uint64_t id = request->GetId();
  try {
    return Answer(handler, std::move(request));
  } catch (const Common::Error& error) {
    ZQM_LOG_CHAIN(Common::kLogError, "host", error, "request %" PRIu64 " failed: ", id);
  } catch (const std::exception& error) {
    ZQM_LOG(Common::kLogError, "host", "request %" PRIu64 " failed: %s", id, error.what());
  } catch (...) {
    ZQM_LOG(Common::kLogError, "host",
            "request %" PRIu64 " failed: an exception of an unknown type", id);
  }
  // Reached only after a catch. Headers and body copied before the failure went with Answer's own
  // Reply, so the client gets none of them.
  return {Http::Status::kInternalServerError};
}

struct Router::Route {
  Http::Method method;
  std::unique_ptr<const RE2> expression;
  std::unique_ptr<Http::Server::RequestHandler> handler;
  // Every path that the expression matches lies between the two, when it is bounded.
  bool bounded = false;
  std::string least;
  std::string greatest;

  // A cheap test that rules most paths out.
  bool MayMatch(std::string_view path) const {
    // Both ends belong to the range and are compared bytewise: between "/a" and "/b", the path
    // "/c" is ruled out without running the expression. A path inside the range may still not
    // match.
    return !bounded || (least <= path && path <= greatest);
  }
};

// Defined here, where Route is complete, as the vector needs that to destroy its elements.
Router::Router() = default;
Router::~Router() = default;

void Router::Register(const Http::Server::RegexPath& path, std::uint32_t,
                      std::unique_ptr<Http::Server::RequestHandler>&& handler) {
  RE2::Options options(RE2::Latin1);  // A path is bytes, which need not be UTF-8.
  options.set_log_errors(false);
  auto expression = std::make_unique<const RE2>(path.expression, options);
  // Checked before the route is added, so a bad expression leaves the routes as they were.
  if (!expression->ok()) throw Failure("bad route " + path.expression + ": " + expression->error());
  Route& route = routes_.emplace_back();
  // When RE2 finds no range this is false, and MayMatch then lets every path through to the
  // expression.
  route.bounded = expression->PossibleMatchRange(&route.least, &route.greatest, kBoundLength);
  route.method = path.method;
  route.expression = std::move(expression);
  route.handler = std::move(handler);
}

Reply Router::Dispatch(std::unique_ptr<Http::Request> request) const {
  const std::string path = request->GetUri().GetPath().text;
  for (const Route& route : routes_) {
    // A route for another method is passed over like one for another path, so a known path with
    // the wrong method ends in 404.
    if (route.method != request->GetMethod() || !route.MayMatch(path)) continue;
    std::string capture;
    // RE2 fails a match that is asked for more captures than the expression has groups, so a route
    // without a group must be matched without the argument.
    const bool captures = route.expression->NumberOfCapturingGroups() > 0;
    if (!(captures ? RE2::FullMatch(path, *route.expression, &capture)
                   : RE2::FullMatch(path, *route.expression))) {
      continue;
    }
    // The capture is the id that the route names: a path that leaves it empty names nothing there.
    if (captures && capture.empty()) continue;
    // Decoded only after the match: in "a%2Fb" the expression sees no slash, yet the handler gets
    // "a/b".
    if (captures) SetCapture(*request, capture);
    return CallHandler(*route.handler, std::move(request));
  }
  return {Http::Status::kNotFound};
}

}  // namespace Host
