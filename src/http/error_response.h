// Errors as HTTP statuses and JSON documents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "common/error/error.h"
#include "http/message/response.h"

namespace RestApi {

// Thrown by a handler that answers with a status and a document of its own.
struct Error {
  std::uint16_t status = 0;
  Json::Value body;
};

}  // namespace RestApi

namespace Http {

// Decided by the whole chain, so a wrapped error keeps the status of its cause. 500 by default.
std::uint16_t ErrorToHttpStatus(const Common::Error& error);

// {"origin", "context", "serCode", "domain", "reason", "message"}; null for success.
Json::Value ErrorToJson(const Common::Error& error);

// The document's "origin": the head record, with its causes nested under "suberror".
Json::Value ErrorRecordToJson(const Common::Error& error);

// The document's "serCode", such as "0x02900003+0x0000fff1".
std::string ErrorCodeChainText(const Common::Error& error);

// The short document for a RestApi::Error.
Json::Value MakeErrorDocument(const std::string& domain, const std::string& reason,
                              const std::string& serCode);

// These answer with ErrorToJson. For success, MakeErrorResponse gives 200 and the body "null".
std::unique_ptr<Response> MakeErrorResponse(const Common::Error& error);
std::unique_ptr<Response> MakeErrorResponseWithStatus(std::uint16_t status,
                                                      const Common::Error& error);
// Sends the given headers only.
std::unique_ptr<Response> MakeErrorJsonResponse(std::uint16_t status, HeaderMap headers,
                                                const Common::Error& error);

std::unique_ptr<Response> MakeResponseFromRestError(const RestApi::Error& error);

}  // namespace Http
