// Input: a token. Since hardly a mutation of base64 is JSON, the input is also read as a line with
// a header, followed by the claims; these are encoded and signed.

#include <openssl/evp.h>

#include "common/text/base64.h"
#include "jwt/api.h"
#include "jwt/errors.h"
#include "tests/fuzz/harness.h"

namespace {

using namespace Network::JWT;

Key MakeKey(std::string_view secret) {
  const auto bytes = Fuzz::AsBytes(secret);
  return {EVP_PKEY_new_raw_private_key(EVP_PKEY_HMAC, nullptr, bytes.data(), bytes.size()),
          EVP_PKEY_free};
}

std::string Segment(std::span<const std::uint8_t> bytes) {
  return Common::EncodeBase64WithTable(bytes, Common::kBase64Url, /*pad=*/false);
}

bool Accepts(const std::string_view text, const Key& key, Header& header, bool checkTimes = false) {
  const DecodeOptions options{.checkTimes = checkTimes, .issuer = u"host", .audience = u"api"};
  try {
    return Fuzz::Succeeds([&] { DecodeFull(text, key, header, options); },
                          {kMalformedToken, kUnsupportedAlgorithm, kUnusableKey, kTokenExpired,
                           kTokenNotYetValid, kAudienceMismatch, kIssuerMismatch});
  } catch (const std::runtime_error&) {
    return false;  // A claim of the wrong JSON type.
  }
}

bool Accepts(std::string_view text, const Key& key, bool checkTimes = false) {
  Header header;
  return Accepts(text, key, header, checkTimes);
}

// The code of the error that the decoding throws, 0 for none and 1 for a claim of the wrong type.
std::uint32_t Verdict(const auto& decode) {
  try {
    Header header{.alg = ""};
    decode(header);
    return 0;
  } catch (const Common::Error& error) {
    return error.GetCode();
  } catch (const std::runtime_error&) {
    return 1;
  }
}

// The road of the host, with the key made ready once and UTF-8 claims, judges as the general one.
bool JudgesAlike(std::string_view text, const Key& key, const HmacKey& prepared) {
  const DecodeOptions options{.issuer = u"host", .audience = u"api"};
  return Verdict([&](Header& header) { DecodeFull(text, key, header, options); }) ==
         Verdict([&](Header& header) { DecodeUtf8(text, prepared, header, options); });
}

}  // namespace

void Fuzz::Run(std::string_view input) {
  static const Key key = MakeKey("the key of the one who checks");
  static const Key otherKey = MakeKey("the key of someone else");
  static const HmacKey prepared("HS256", AsBytes("the key of the one who checks"));
  Require(!Accepts(input, key), "no token is forged");
  Require(JudgesAlike(input, key, prepared), "the prepared key judges alike");

  const std::string first = Segment(AsBytes(TakeLine(input)));
  const std::string second = Segment(AsBytes(input));
  Require(std::ranges::equal(FromBase64(second), AsBytes(input)), "bytes survive base64url");
  const std::string front = first + '.' + second + '.';
  Header header;
  if (!Accepts(front, nullptr, header)) return;
  Accepts(front, nullptr, /*checkTimes=*/true);
  Require(!Accepts(front, key), "a token without a signature is refused");

  std::string token = front;
  if (!Succeeds([&] { token += Segment(GetAlgorithm(header)->Sign(first, second, key)); },
                {kUnsupportedAlgorithm, kUnusableKey})) {
    return;
  }
  Require(Accepts(token, key) != IsUnsigned(header), "a signed token is accepted");
  Require(JudgesAlike(token, key, prepared), "the prepared key judges a signed token alike");
  Require(!Accepts(token, otherKey), "another key's token is refused");
}
