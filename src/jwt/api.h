// Compact JSON Web Tokens. Thread-safe.
//
// Failures are thrown as Common::Error (jwt/errors.h), except that a claim of the wrong JSON type
// throws std::runtime_error.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <json/forwards.h>

#include "jwt/algorithm.h"
#include "jwt/token.h"

namespace Network::JWT {

struct DecodeOptions {
  bool checkTimes = true;
  std::uint16_t leewaySeconds = 0;
  // Empty for no rule. A token without the claim passes.
  Common::String issuer;
  Common::String audience;
};

// The token must have a subject. Its signature is checked only when `key` is not null. A header or
// claim set that is not exactly one JSON object (json/plain_reader.h), with each member named once,
// and a header with "crit", make it malformed. A scope entry with a NUL in any member is left out.
std::unique_ptr<Token> Decode(std::string_view text, const Key& key, const DecodeOptions& options);
// Also overwrites those members of `header` that the token's header has.
std::unique_ptr<Token> DecodeFull(std::string_view text, const Key& key, Header& header,
                                  const DecodeOptions& options);
// As DecodeFull with key.Get(), to the same verdict, for a judge of many tokens that has no use
// for UTF-16.
std::unique_ptr<Utf8Token> DecodeUtf8(std::string_view text, const HmacKey& key, Header& header,
                                      const DecodeOptions& options);

// The first instant at which Decode with `options` refuses a token that expires at `exp` as
// expired: once the expiry and the leeway have passed, to the millisecond. None for a token without
// an expiry, where the options check no times, or where that instant lies beyond every time.
std::optional<Common::DateTime> ExpiredFrom(const Common::DateTime& exp,
                                            const DecodeOptions& options);
// Whether that instant has come at `now`.
bool HasExpired(const Common::DateTime& exp, const Common::DateTime& now,
                const DecodeOptions& options);

// For claims that someone else has validated: no rule is applied.
std::unique_ptr<Token> TokenFromClaims(const Json::Value& claims);
// The entry that TokenFromClaims reads from a scope entry of these three members; nothing for one
// that it leaves out.
std::optional<TokenScope> ScopeFromTexts(std::string_view tid, std::string_view rn,
                                         std::string_view role);

// The claims in a token's second segment.
Json::Value DecodePayload(std::string_view segment);

// A token of these claims, signed with the algorithm that the header names.
std::string Encode(const Json::Value& claims, const Key& key, const Header& header = {});

// Reads base64url with optional padding.
std::vector<std::uint8_t> FromBase64(std::string_view text);

}  // namespace Network::JWT
