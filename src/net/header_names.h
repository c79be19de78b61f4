// The HTTP names that both the client and the request layer use.
#pragma once

namespace Http {

inline constexpr char kAuthorizationHeader[] = "Authorization";
inline constexpr char kContentTypeHeader[] = "Content-Type";
inline constexpr char kJsonContentType[] = "application/json";
inline constexpr char kTextContentType[] = "text/plain";

}  // namespace Http
