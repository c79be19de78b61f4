/*
 * Joins query texts and writes a URI out as one line, leaving out each part that is empty.
 */
#include "http/message/uri.h"

#include "http/message/string_stream.h"

namespace Http {

void SimpleUri::AppendQuery(const std::string& text) {
  if (!query_.empty()) query_ += '&';
  query_ += text;
}

std::string FormatUri(const Uri& uri) {
  std::string text;
  if (const UriAuthority authority = uri.GetAuthority(); !authority.host.empty()) {
    BufferedStringStream<1024> stream;
    if (const std::string scheme = uri.GetScheme(); !scheme.empty()) {
      stream.Append("%s://", scheme.c_str());
    }
    stream.Append("%s", authority.host.c_str());
    if (authority.port != 0) stream.Append(":%lu", static_cast<unsigned long>(authority.port));
    text = stream.GetText();
  }
  text += uri.GetPath().text;
  if (const std::string query = uri.GetQuery(); !query.empty()) text += '?' + query;
  if (const std::string fragment = uri.GetFragment(); !fragment.empty()) text += '#' + fragment;
  return text;
}

}  // namespace Http
