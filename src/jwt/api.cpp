#include "jwt/api.h"

#include <algorithm>
#include <stdexcept>

#include "common/error/error.h"
#include "common/text/base64.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "json/strict.h"
#include "jwt/errors.h"
#include "jwt/messages.h"

namespace Network::JWT {
namespace {

using Common::DateTime;
using Common::Error;
using Common::LineTag;
using Common::String;

Error Malformed(LineTag where = LineTag::Here()) {
  return Error(kMalformedToken, MalformedTokenKey, where);
}

Error MissingClaim(const char* claim, LineTag where = LineTag::Here()) {
  return Error(kMalformedToken, MissingClaimKey, {{"field", claim}}, where);
}

// Each Read converts one claim by the type of its target.

void Read(const Json::Value& value, std::string& out) { out = StrictJson::AsString(value); }

void Read(const Json::Value& value, String& out) {
  if (!Common::ConvertUtf8ToUtf16(out, StrictJson::AsString(value))) throw Malformed();
}

void Read(const Json::Value& value, std::uint64_t& out) { out = StrictJson::AsUInt64(value); }

// A time beyond the calendar is the calendar's end, which is as far in the future as it gets.
void Read(const Json::Value& value, DateTime& out) {
  const std::uint64_t seconds = StrictJson::AsUInt64(value);
  out = seconds <= DateTime::kMaxSeconds
            ? DateTime(DateTime::Kind::Utc, static_cast<std::int64_t>(seconds))
            : DateTime::MaxValue();
}

void Read(const Json::Value& value, std::map<std::string, String>& out) {
  if (value.isArray() && !value.empty()) {
    throw std::runtime_error("Type is not convertible to string");
  }
  if (!value.isObject()) return;
  for (const std::string& name : value.getMemberNames()) Read(value[name], out[name]);
}

void Read(const Json::Value& value, TokenScope& out);

template <typename Element>
void Read(const Json::Value& value, std::vector<Element>& out) {
  out.clear();
  for (const Json::Value& element : value) Read(element, out.emplace_back());
}

void Read(const Json::Value& value, std::set<String>& out) {
  std::vector<String> texts;
  Read(value, texts);
  out = {texts.begin(), texts.end()};
}

// Null, [] and {} count as absent.
void ReadClaim(const Json::Value& object, std::string_view name, auto& out) {
  const Json::Value& value = StrictJson::Member(object, name);
  if (!value.empty()) Read(value, out);
}

void Read(const Json::Value& value, TokenScope& out) {
  if (value.isString()) {
    Read(value, out.role);
    if (out.role.empty()) throw Malformed();
    return;
  }
  if (!value.isObject()) throw Malformed();
  ReadClaim(value, "tid", out.tid);
  if (out.tid.empty()) throw MissingClaim("tid");
  ReadClaim(value, "rn", out.rn);
  ReadClaim(value, "role", out.role);
  if (out.role.empty()) throw MissingClaim("role");
  ReadClaim(value, "rp", out.rp);
  ReadClaim(value, "rs", out.rs);
}

void ReadAudience(const Json::Value& payload, std::set<String>& out) {
  if (!payload["aud"].isString()) {
    ReadClaim(payload, "aud", out);
    return;
  }
  String audience;
  ReadClaim(payload, "aud", audience);
  if (!audience.empty()) out = {audience};
}

void FillPayload(const Json::Value& payload, Token& token) {
  if (!StrictJson::IsObject(payload)) throw Malformed();
  ReadClaim(payload, "iss", token.iss);
  ReadClaim(payload, "sub", token.sub);
  ReadClaim(payload, "client_id", token.client_id);
  ReadAudience(payload, token.aud);
  ReadClaim(payload, "exp", token.exp);
  ReadClaim(payload, "nbf", token.nbf);
  ReadClaim(payload, "iat", token.iat);
  ReadClaim(payload, "isMemberOf", token.isMemberOf);
  ReadClaim(payload, "impersonatorUid", token.impersonatorUid);
  ReadClaim(payload, "iamUserId", token.iamUserId);
  ReadClaim(payload, "scope", token.scope);
  ReadClaim(payload, "sid", token.sid);
  ReadClaim(payload, "sub_type", token.sub_type);
  ReadClaim(payload, "uid", token.uid);
  ReadClaim(payload, "email", token.email);
  ReadClaim(payload, "name", token.name);
  ReadClaim(payload, "tenantId", token.tenantId);
  ReadClaim(payload, "tenantUUID", token.tenantUUID);
  ReadClaim(payload, "roles", token.roles);
  ReadClaim(payload, "jti", token.jti);
}

void ValidatePayload(const Token& token) {
  if (token.sub.empty() && token.uid.empty()) throw MissingClaim("sub|uid");
}

Json::Value DecodeObject(std::string_view segment, LineTag where = LineTag::Here()) {
  const std::vector<std::uint8_t> bytes = FromBase64(segment);
  Json::Value object;
  if (!StrictJson::Parse(std::string(bytes.begin(), bytes.end()), object) ||
      !StrictJson::IsObject(object)) {
    throw Malformed(where);
  }
  return object;
}

void DecodeHeader(std::string_view segment, Header& header) {
  const Json::Value object = DecodeObject(segment);
  ReadClaim(object, "alg", header.alg);
  ReadClaim(object, "iri", header.iri);
  ReadClaim(object, "irn", header.irn);
}

std::string ToBase64(std::span<const std::uint8_t> bytes) {
  return Common::EncodeBase64WithTable(bytes, Common::kBase64Url, /*pad=*/false);
}

std::string EncodeObject(const Json::Value& object) {
  const std::string text = Common::Trim(StrictJson::WriteCompact(object));
  return ToBase64(std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace

std::unique_ptr<Token> Decode(std::string_view text, const Key& key, const DecodeOptions& options) {
  Header header;
  return DecodeFull(text, key, header, options);
}

std::unique_ptr<Token> DecodeFull(std::string_view text, const Key& key, Header& header,
                                  const DecodeOptions& options) {
  const std::vector<std::string_view> segments = Common::Split(text, '.');
  if (segments.size() != 3) throw Malformed();
  DecodeHeader(segments[0], header);
  auto token = TokenFromClaims(DecodePayload(segments[1]));
  ValidatePayload(*token);

  if (key) {
    const auto algorithm = GetAlgorithm(header);
    if (IsUnsigned(header) ||
        !algorithm->Verify(segments[0], segments[1], FromBase64(segments[2]), key)) {
      throw Malformed();
    }
  }

  if (options.checkTimes) {
    const DateTime now = DateTime::NowUtc();
    const std::int64_t leeway = options.leewaySeconds * 1000;
    if (token->exp.IsValid() && DateTime::DifferenceMs(now, token->exp) > leeway) {
      throw Error(kTokenExpired, TokenExpiredKey);
    }
    if (token->nbf.IsValid() && DateTime::DifferenceMs(token->nbf, now) > leeway) {
      throw Error(kTokenNotYetValid, TokenNotYetValidKey);
    }
  }
  if (!options.audience.empty() && !token->aud.empty() && !token->aud.contains(options.audience)) {
    throw Error(kAudienceMismatch, AudienceMismatchKey);
  }
  if (!options.issuer.empty() && !token->iss.empty() && token->iss != options.issuer) {
    throw Error(kIssuerMismatch, IssuerMismatchKey);
  }
  return token;
}

std::unique_ptr<Token> TokenFromClaims(const Json::Value& claims) {
  auto token = std::make_unique<Token>();
  FillPayload(claims, *token);
  return token;
}

Json::Value DecodePayload(std::string_view segment) { return DecodeObject(segment); }

std::string Encode(const Json::Value& claims, const Key& key, const Header& header) {
  Json::Value headerObject;
  headerObject["alg"] = header.alg;
  const std::string first = EncodeObject(headerObject);
  const std::string second = EncodeObject(claims);
  return first + '.' + second + '.' + ToBase64(GetAlgorithm(header)->Sign(first, second, key));
}

std::vector<std::uint8_t> FromBase64(std::string_view text) {
  auto bytes = Common::DecodeBase64WithTable(text, Common::kBase64Url, /*paddingRequired=*/false);
  if (!bytes) throw Malformed();
  return std::move(*bytes);
}

}  // namespace Network::JWT
