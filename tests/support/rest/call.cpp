#include "tests/support/rest/call.h"

#include <gtest/gtest.h>

#include "host/server/request.h"
#include "http/http_format.h"
#include "http/register_handler.h"
#include "json/strict.h"

namespace Testing {

std::unique_ptr<Http::Request> MakeRequest(const Input& input) {
  auto request = Host::MakeRequest(input.method, input.path + '?' + input.query);
  Host::SetCapture(*request, input.id);
  for (const auto& [name, value] : input.headers) request->GetHeaders().Set(name, value);
  request->GetHeaders().Insert(Http::kRemoteAddressHeader, "127.0.0.1");
  request->SetBody(std::make_unique<Http::StringBody>(input.body));
  return request;
}

Answer Call(Http::Server::RequestHandler& handler, const Input& input) {
  Answer answer{Host::CallHandler(handler, MakeRequest(input)), {}};
  const auto type = answer.headers.find(Http::kContentTypeHeader);
  if (type != answer.headers.end() && type->second == Http::kJsonContentType) {
    answer.json = ParseJson(answer.body);
  }
  return answer;
}

Answer Call(Http::HandlerFunction* handler, ComponentRegistry& components, const Input& input) {
  Http::SyncFunctionRequestHandler route(handler, Runtime::ServiceHolder(&components),
                                         Http::Callers::LocalOnly);
  return Call(route, input);
}

Answer Call(Http::HandlerFunction* handler, const Input& input) {
  Host::ComponentTable none;
  return Call(handler, none, input);
}

Json::Value ParseJson(std::string_view text) {
  Json::Value value;
  std::string errors;
  EXPECT_TRUE(StrictJson::Parse(text, value, &errors)) << errors << text;
  return value;
}

}  // namespace Testing
