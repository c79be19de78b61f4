/*
 * Writes a request's method and URI as one line, and copies a request so that errors can still be
 * logged after it has moved away.
 */
#include "http/message/request.h"

namespace Http {

std::string BuildRequestUriText(Method method, const Uri& uri) {
  return MethodToString(method) + ' ' + FormatUri(uri);
}

std::unique_ptr<SimpleRequest> CopyRequestForLog(const Request& request) {
  auto copy = std::make_unique<SimpleRequest>();
  copy->SetId(request.GetId());
  copy->SetFlag(request.GetFlag());
  copy->SetMethod(request.GetMethod());

  const Uri& uri = request.GetUri();
  copy->GetUri().SetScheme(uri.GetScheme());
  copy->GetUri().SetAuthority(uri.GetAuthority());
  copy->GetUri().SetPath(uri.GetPath());
  copy->GetUri().SetQuery(uri.GetQuery());

  // The copy's headers are themselves the visitor, and set each header shown.
  request.GetHeaders().Visit(copy->GetHeaders());
  copy->SetBody(std::make_unique<StringBody>(std::string(ViewBody(request.GetBody()))));
  return copy;
}

}  // namespace Http
