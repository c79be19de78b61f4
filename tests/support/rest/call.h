// Calls a route's handler in-process, as the server does once the token has passed.
//
//   Host::ComponentTable components;
//   components.Add<DwipManagement::DwipManager>(ComponentId::DwipManager, fake);
//   const Testing::Answer answer = Testing::Call(DeactivateDwip, components, {.query = "a=1"});
#pragma once

#include <string>
#include <string_view>

#include <json/value.h>
#include <json/writer.h>  // Lets a failed expectation print a document.

#include "host/components/component_table.h"
#include "host/server/router.h"
#include "http/handler_function.h"

namespace Testing {

struct Input {
  std::string id;     // What the route's capture group matched, still percent-encoded.
  std::string query;  // Without the "?".
  std::string body;
  Http::HeaderMap headers;  // The caller is local unless these give another address.
  Http::Method method = Http::Method::Get;
  std::string path = "/test";
};

struct Answer : Host::Reply {
  Json::Value json;  // Null unless the body is declared as JSON.

  // The codes of an error document, such as "0x02900003+0x00ac0002".
  std::string Codes() const { return json["serCode"].asString(); }
};

std::unique_ptr<Http::Request> MakeRequest(const Input& input = {});

Answer Call(Http::Server::RequestHandler& handler, const Input& input = {});
Answer Call(Http::HandlerFunction* handler, ComponentRegistry& components, const Input& input = {});
// With no component.
Answer Call(Http::HandlerFunction* handler, const Input& input = {});

// Fails the test for a text that is no JSON.
Json::Value ParseJson(std::string_view text);

}  // namespace Testing
