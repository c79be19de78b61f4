/*
 * Reads the sorted map behind the headers, by a walk over its entries or by a lookup of the exact
 * name.
 */
#include "http/message/headers.h"

namespace Http {

void StdMapHeaders::Visit(HeaderVisitor& visitor) const {
  for (const auto& [name, value] : headers_) visitor.Visit(name, value);
}

bool StdMapHeaders::Get(const std::string& name, std::string& value) const {
  const auto found = headers_.find(name);
  if (found == headers_.end()) return false;
  value = found->second;
  return true;
}

}  // namespace Http
