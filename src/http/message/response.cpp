#include "http/message/response.h"

namespace Http {

// Builds responses on SimpleResponse, with the text moved into a StringBody; the null body of an
// empty response becomes a body without blocks.
std::unique_ptr<Response> MakeEmptyResponse(std::uint16_t status) {
  return std::make_unique<SimpleResponse>(status);
}

std::unique_ptr<Response> MakeTextResponse(std::uint16_t status, std::string text,
                                           HeaderMap headers) {
  return std::make_unique<SimpleResponse>(status, std::move(headers),
                                          std::make_unique<StringBody>(std::move(text)));
}

}  // namespace Http
