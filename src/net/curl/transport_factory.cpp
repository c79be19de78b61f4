#include "net/curl/transport_factory.h"

#include "common/text/utf8.h"
#include "net/curl/global_options.h"
#include "net/curl/request_scope.h"

namespace Http::Curl {
namespace {

using CurlDetails::RequestScope;

class TransportWithSharedCaches final : public Transport {
 public:
  TransportWithSharedCaches(std::shared_ptr<GlobalOptions> options, ServerAddress server,
                            const BasicCredentials& basic, AuthorizationHeader authorization)
      : options_(std::move(options)),
        server_(std::move(server)),
        user_(Common::ConvertToUtf8(basic.user)),
        password_(Common::ConvertToUtf8(basic.password)),
        authorization_(std::move(authorization)) {}

  TransportResult Head(const TransportRequest& request) override {
    RequestScope scope("HEAD", server_, request);
    scope.GetHandle().Set(CURLOPT_NOBODY, 1L);
    return ExecuteRequest(scope, request);
  }

  TransportResult Get(const TransportRequest& request) override {
    RequestScope scope("GET", server_, request);
    scope.GetHandle().Set(CURLOPT_HTTPGET, 1L);
    return ExecuteRequest(scope, request);
  }

  TransportResult Post(const TransportRequest& request) override {
    RequestScope scope("POST", server_, request);
    scope.AttachBody();
    return ExecuteRequest(scope, request);
  }

  TransportResult PostMultipart(const TransportRequest& request, const FilePart& part) override {
    RequestScope scope("POST", server_, request);
    scope.AttachForm(part);
    return ExecuteRequest(scope, request);
  }

  TransportResult Put(const TransportRequest& request) override {
    return ExecuteCustom("PUT", request, /*withBody=*/true);
  }

  TransportResult Delete(const TransportRequest& request) override {
    return ExecuteCustom("DELETE", request, /*withBody=*/!request.body.empty());
  }

  TransportResult Patch(const TransportRequest& request) override {
    return ExecuteCustom("PATCH", request, /*withBody=*/true);
  }

 private:
  TransportResult ExecuteCustom(const char* method, const TransportRequest& request,
                                bool withBody) {
    RequestScope scope(method, server_, request);
    scope.GetHandle().Set(CURLOPT_CUSTOMREQUEST, method);
    if (withBody) scope.AttachBody();
    return ExecuteRequest(scope, request);
  }

  TransportResult ExecuteRequest(RequestScope& scope, const TransportRequest& request) {
    try {
      Handle& handle = scope.GetHandle();
      handle.Set(CURLOPT_SHARE, share_.Get());
      Authenticate(scope);
      for (const auto& [name, value] : request.headers) scope.AddHeader(name, value);
      scope.Prepare();
      if (options_) options_->Apply(handle);
    } catch (const Common::Error& error) {
      if (!request.completion) throw;
      TransportResult nothing;
      request.completion(error, nothing);
      return {.code = kHandedOver};
    }
    return scope.PerformRequest();
  }

  void Authenticate(RequestScope& scope) const {
    if (!authorization_.credentials.empty()) {
      scope.AddHeader(kAuthorizationHeader,
                      authorization_.scheme + ' ' + authorization_.credentials);
    } else if (!user_.empty()) {
      Handle& handle = scope.GetHandle();
      handle.Set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
      scope.NoteCredentials();
      handle.Set(CURLOPT_USERNAME, user_);
      handle.Set(CURLOPT_PASSWORD, password_);
    }
  }

  const std::shared_ptr<GlobalOptions> options_;
  const ServerAddress server_;
  const std::string user_;
  const std::string password_;
  const AuthorizationHeader authorization_;
  Share share_;
};

}  // namespace

std::unique_ptr<Transport> TransportFactory::Create(const ServerAddress& server,
                                                    const BasicCredentials& credentials) {
  return std::make_unique<TransportWithSharedCaches>(options_, server, credentials,
                                                     AuthorizationHeader{});
}

std::unique_ptr<Transport> TransportFactory::Create(const ServerAddress& server,
                                                    const AuthorizationHeader& authorization) {
  return std::make_unique<TransportWithSharedCaches>(options_, server, BasicCredentials{},
                                                     authorization);
}

}  // namespace Http::Curl
