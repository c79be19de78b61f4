/*
 * Decodes tokens of three base64url segments into their claims, checks them, and encodes claims as
 * tokens. DecodeWith runs the whole path: it splits the text, reads the header and the payload,
 * requires a subject, and then checks signature, times, audience and issuer; the first failure
 * throws. Each claim goes through ReadClaim to the Read overload that fits the type of its field,
 * and one set of templates serves tokens with UTF-16 and with UTF-8 texts. The caller's header is
 * filled early, so it may be set even when a later step throws.
 */
#include "jwt/api.h"

#include <algorithm>
#include <stdexcept>

#include "common/error/error.h"
#include "common/text/base64.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "json/plain_reader.h"
#include "json/strict.h"
#include "jwt/errors.h"
#include "jwt/messages.h"

namespace Network::JWT {
namespace {

using Common::DateTime;
using Common::Error;
using Common::LineTag;
using Common::String;

// The failures of a decoding, each recorded in the function name that its callers know.
enum class Failure {
  kSegmentCount,
  kBase64,
  kHeader,
  kPayload,
  kClaims,  // A payload that is no object, given as claims.
  kClaim,   // A text that is not UTF-8, or a scope entry that says too little.
  kSubject,
  kSignature,
  kTime,
  kAudience,
  kIssuer,
};

struct RecordedIn {
  Failure failure;
  const char* function;
};

// Every Failure needs a row here: for one without a row, At would read past the end of the table.
constexpr RecordedIn kRecordedIn[] = {
    {Failure::kSegmentCount, "DecodeFull"}, {Failure::kBase64, "FromBase64"},
    {Failure::kHeader, "DecodeHeader"},     {Failure::kPayload, "DecodePayload"},
    {Failure::kClaims, "FillPayload"},      {Failure::kClaim, "Do"},
    {Failure::kSubject, "ValidatePayload"}, {Failure::kSignature, "DecodeFull"},
    {Failure::kTime, "DecodeFull"},         {Failure::kAudience, "DecodeFull"},
    {Failure::kIssuer, "DecodeFull"},
};

// Where a failure is recorded: the caller's file and line, in the function of kRecordedIn.
constexpr LineTag At(Failure failure, const char* file = __builtin_FILE(),
                     std::uint32_t line = __builtin_LINE()) {
  const auto* row = std::ranges::find(kRecordedIn, failure, &RecordedIn::failure);
  return LineTag::Here(file, row->function, line);
}

Error Malformed(LineTag where) { return Error(kMalformedToken, MalformedTokenKey, where); }

// Has the same error code as Malformed; only the message names the claim.
Error MissingClaim(const char* claim, LineTag where) {
  return Error(kMalformedToken, MissingClaimKey, {{"field", claim}}, where);
}

// The texts of the two kinds of token. Each is judged by what comes before its first NUL, which is
// all that the UTF-16 form keeps.

void Convert(std::string_view text, String& out) {
  if (!Common::ConvertUtf8ToUtf16(out, text)) throw Malformed(At(Failure::kClaim));
}

void Convert(std::string_view text, std::string& out) {
  if (!Common::IsValidUtf8(text)) throw Malformed(At(Failure::kClaim));
  out = text;
}

// A text that starts with a NUL counts as empty, since nothing stands before that NUL.
template <typename Text>
bool IsEmptyText(const Text& text) {
  return text.empty() || text.front() == 0;
}

bool HoldsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Each Read converts one claim by the type of its target.

void Read(const Json::Value& value, String& out) { Convert(StrictJson::AsString(value), out); }
void Read(const Json::Value& value, std::string& out) { Convert(StrictJson::AsString(value), out); }

// A claim of a type that does not convert leaves as StrictJson's std::runtime_error, not as an
// Error; nothing here catches it.
void Read(const Json::Value& value, std::uint64_t& out) { out = StrictJson::AsUInt64(value); }

// A time beyond the calendar is the calendar's end, which is as far in the future as it gets.
void Read(const Json::Value& value, DateTime& out) {
  const std::uint64_t seconds = StrictJson::AsUInt64(value);
  // The comparison comes before the cast, which would turn 18446744073709551615 into -1.
  out = seconds <= DateTime::kMaxSeconds
            ? DateTime(DateTime::Kind::Utc, static_cast<std::int64_t>(seconds))
            : DateTime::MaxValue();
}

template <typename Text>
void Read(const Json::Value& value, std::map<std::string, Text>& out) {
  // A filled array is refused, but any other value that is no object, such as a number, leaves the
  // map as it was.
  if (value.isArray() && !value.empty()) {
    throw std::runtime_error("Type is not convertible to string");
  }
  if (!value.isObject()) return;
  for (const std::string& name : value.getMemberNames()) Read(value[name], out[name]);
}

// False for an entry that is left out, as it would match nothing.
template <typename Text>
bool Read(const Json::Value& value, BasicTokenScope<Text>& out);

// Elements are built in place. A string or a number has no elements to iterate, so it gives an
// empty list, and an object gives the values of its members.
template <typename Element>
void Read(const Json::Value& value, std::vector<Element>& out) {
  out.clear();
  for (const Json::Value& element : value) Read(element, out.emplace_back());
}

template <typename Text>
void Read(const Json::Value& value, std::vector<BasicTokenScope<Text>>& out) {
  out.clear();
  for (const Json::Value& element : value) {
    // The place for the entry is made before it is read, so it has to be removed again when the
    // entry is left out.
    if (!Read(element, out.emplace_back())) out.pop_back();
  }
}

template <typename Text>
void Read(const Json::Value& value, std::set<Text>& out) {
  // The elements of a set cannot be changed in place, so they are read into a vector first.
  // Duplicates merge in the set.
  std::vector<Text> texts;
  Read(value, texts);
  out = {texts.begin(), texts.end()};
}

// Null, [] and {} count as absent.
void ReadClaim(const Json::Value& object, std::string_view name, auto& out) {
  const Json::Value& value = StrictJson::Member(object, name);
  // empty() is false for "" and for 0, so these are still read. For an absent claim the field
  // keeps its value.
  if (!value.empty()) Read(value, out);
}

// `member` gives the text of a member of the entry, empty when it is absent. An entry with a NUL in
// any member is left out: the text before the NUL, which is all that the UTF-16 form keeps, would
// match what the entry does not say.
template <typename Text>
bool ReadScope(const auto& member, BasicTokenScope<Text>& out) {
  bool holdsNul = false;
  // A NUL does not end the reading, so later members are still checked: an entry with a NUL in
  // "rn" and no "role" throws instead of being left out. A required text that starts with a NUL
  // counts as missing and throws, while one with a NUL further on only drops the entry.
  const auto read = [&member, &holdsNul](const char* name, Text& field, bool required) {
    const std::string text = member(name);
    Convert(text, field);
    holdsNul = holdsNul || HoldsNul(text);
    if (required && IsEmptyText(field)) throw MissingClaim(name, At(Failure::kClaim));
  };
  read("tid", out.tid, true);
  read("rn", out.rn, false);
  read("role", out.role, true);
  read("rp", out.rp, false);
  read("rs", out.rs, false);
  return !holdsNul;
}

template <typename Text>
bool Read(const Json::Value& value, BasicTokenScope<Text>& out) {
  // A bare string gives the role alone. Unlike the object form, it needs no "tid".
  if (value.isString()) {
    const std::string text = StrictJson::AsString(value);
    Convert(text, out.role);
    if (IsEmptyText(out.role)) throw Malformed(At(Failure::kClaim));
    return !HoldsNul(text);
  }
  if (!value.isObject()) throw Malformed(At(Failure::kClaim));
  return ReadScope(
      [&value](std::string_view name) {
        const Json::Value& member = StrictJson::Member(value, name);
        // Null, [] and {} become the empty text, which ReadScope takes as absent.
        return member.empty() ? std::string() : StrictJson::AsString(member);
      },
      out);
}

template <typename Text>
void ReadAudience(const Json::Value& payload, std::set<Text>& out) {
  // A lone string has no elements for the set's Read to find, so it is read as a text and then
  // makes a set of one.
  if (!payload["aud"].isString()) {
    ReadClaim(payload, "aud", out);
    return;
  }
  Text audience;
  ReadClaim(payload, "aud", audience);
  // An empty audience leaves the set empty, and DecodeWith then takes the token as naming none.
  if (!IsEmptyText(audience)) out = {audience};
}

// Null passes as an object without members and changes no field. Claims with other names are
// ignored. A throw in the middle leaves the token partly filled, so callers must drop it, as both
// do here by owning it in a unique_ptr.
template <typename Text>
void FillPayload(const Json::Value& payload, BasicToken<Text>& token) {
  if (!StrictJson::IsObject(payload)) throw Malformed(At(Failure::kClaims));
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

// A segment is exactly one object, each member named once: anything that one reader might read
// otherwise than another is malformed. A segment that is not UTF-8 holds a text that is not.
Json::Value DecodeObject(std::string_view segment, Failure failure) {
  const std::vector<std::uint8_t> bytes = FromBase64(segment);
  // A view into `bytes`, which must live until the object has been read.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Json::Value object;
  if (!StrictJson::ReadPlainObject(text, object)) {
    // The reader refuses bad UTF-8 by itself; the text is examined again only to choose which
    // failure is recorded.
    throw Malformed(At(Common::IsValidUtf8(text) ? failure : Failure::kClaim));
  }
  return object;
}

// No extension is understood, so a header that names one as critical is refused.
void DecodeHeader(std::string_view segment, Header& header) {
  const Json::Value object = DecodeObject(segment, Failure::kHeader);
  if (StrictJson::HasMember(object, "crit")) throw Malformed(At(Failure::kHeader));
  // Without an "alg", header.alg keeps what the caller passed in. If that is empty, the header
  // counts as unsigned and CheckSignature refuses it.
  if (const Json::Value& alg = StrictJson::Member(object, "alg"); !alg.empty()) {
    header.alg = StrictJson::AsString(alg);
  }
  ReadClaim(object, "iri", header.iri);
  ReadClaim(object, "irn", header.irn);
}

// What the UTF-16 form of a text equals.
bool SameText(const String& text, const String& other) { return text == other; }
bool SameText(const std::string& text, const String& other) {
  return Common::ToUtf16String(text) == other;
}

void CheckSignature(const Header& header, const std::vector<std::string_view>& segments,
                    const Key& key) {
  // An unsupported name throws here, before the signature is looked at. An unsigned header does
  // get an algorithm, but one that accepts everything, so IsUnsigned has to be asked before
  // Verify. The segments are verified as they were received, not encoded anew.
  const auto algorithm = GetAlgorithm(header);
  if (IsUnsigned(header) ||
      !algorithm->Verify(segments[0], segments[1], FromBase64(segments[2]), key)) {
    throw Malformed(At(Failure::kSignature));
  }
}

void CheckSignature(const Header& header, const std::vector<std::string_view>& segments,
                    const HmacKey& key) {
  // The prepared key serves only the exact spelling of its own algorithm. With a key for "HS256",
  // a header of "hs256" or "HS512" takes the general way with the same secret.
  if (header.alg != key.Alg()) {
    CheckSignature(header, segments, key.Get());
  } else if (!key.Verify(segments[0], segments[1], FromBase64(segments[2]))) {
    throw Malformed(At(Failure::kSignature));
  }
}

template <typename Text, typename AnyKey>
std::unique_ptr<BasicToken<Text>> DecodeWith(std::string_view text, const AnyKey* key,
                                             Header& header, const DecodeOptions& options) {
  // The segments are views into `text`, which must outlive them.
  const std::vector<std::string_view> segments = Common::Split(text, '.');
  if (segments.size() != 3) throw Malformed(At(Failure::kSegmentCount));
  DecodeHeader(segments[0], header);
  auto token = std::make_unique<BasicToken<Text>>();
  FillPayload(DecodePayload(segments[1]), *token);
  // Either one is enough; the token is refused only when both are empty.
  if (IsEmptyText(token->sub) && IsEmptyText(token->uid)) {
    throw MissingClaim("sub|uid", At(Failure::kSubject));
  }

  // Without a key the signature is not checked, and the claims are only what the token says of
  // itself. The check stands before those below, so a token that is both expired and wrongly
  // signed is reported for its signature.
  if (key != nullptr) CheckSignature(header, segments, *key);

  if (options.checkTimes) {
    const DateTime now = DateTime::NowUtc();
    const std::int64_t leeway = options.leewaySeconds * 1000;
    if (HasExpired(token->exp, now, options)) {
      throw Error(kTokenExpired, TokenExpiredKey, At(Failure::kTime));
    }
    // With a leeway of 60 seconds, an nbf 60000 ms ahead of now passes and one 60001 ms ahead is
    // refused. An nbf that is not valid is not checked.
    if (token->nbf.IsValid() && DateTime::DifferenceMs(token->nbf, now) > leeway) {
      throw Error(kTokenNotYetValid, TokenNotYetValidKey, At(Failure::kTime));
    }
  }
  // Compared only when both the options and the token name an audience; one match in the set is
  // enough. The issuer below follows the same rule.
  if (!options.audience.empty() && !token->aud.empty() &&
      std::ranges::none_of(
          token->aud, [&](const Text& audience) { return SameText(audience, options.audience); })) {
    throw Error(kAudienceMismatch, AudienceMismatchKey, At(Failure::kAudience));
  }
  if (!options.issuer.empty() && !IsEmptyText(token->iss) &&
      !SameText(token->iss, options.issuer)) {
    throw Error(kIssuerMismatch, IssuerMismatchKey, At(Failure::kIssuer));
  }
  return token;
}

std::string ToBase64(std::span<const std::uint8_t> bytes) {
  return Common::EncodeBase64WithTable(bytes, Common::kBase64Url, /*pad=*/false);
}

std::string EncodeObject(const Json::Value& object) {
  // Trim takes off the line feed that WriteCompact adds, which would otherwise be encoded and
  // signed with the segment.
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
  // An empty Key becomes a null pointer, which tells DecodeWith to skip the signature.
  return DecodeWith<String>(text, key ? &key : nullptr, header, options);
}

std::unique_ptr<Utf8Token> DecodeUtf8(std::string_view text, const HmacKey& key, Header& header,
                                      const DecodeOptions& options) {
  // The address of a reference is never null, so here the signature is always checked.
  return DecodeWith<std::string>(text, &key, header, options);
}

// The first instant at which the token counts as expired. No value means that it does not expire:
// times are not checked, exp is not valid, or the sum lies beyond what a DateTime holds.
std::optional<DateTime> ExpiredFrom(const DateTime& exp, const DecodeOptions& options) {
  if (!options.checkTimes || !exp.IsValid()) return std::nullopt;
  DateTime from = exp;
  // The last millisecond of the leeway still counts as in time: with 60 seconds, the token is good
  // at exp + 60000 ms and expired at exp + 60001 ms.
  from.AddMilliseconds(std::int64_t{options.leewaySeconds} * 1000 + 1);
  if (!from.IsValid()) return std::nullopt;  // Beyond the last instant that a time holds.
  return from;
}

bool HasExpired(const DateTime& exp, const DateTime& now, const DecodeOptions& options) {
  const std::optional<DateTime> from = ExpiredFrom(exp, options);
  return from && DateTime::DifferenceMs(now, *from) >= 0;
}

// Only converts the claims: no subject is required, and no time, audience or issuer is checked.
std::unique_ptr<Token> TokenFromClaims(const Json::Value& claims) {
  auto token = std::make_unique<Token>();
  FillPayload(claims, *token);
  return token;
}

std::optional<TokenScope> ScopeFromTexts(std::string_view tid, std::string_view rn,
                                         std::string_view role) {
  TokenScope scope;
  const bool kept = ReadScope(
      [&](std::string_view name) {
        // "rp" and "rs" get the empty text. An empty `tid` or `role` throws, as in a token's
        // scope, and a NUL in any of the three texts gives no scope.
        return std::string(name == "tid" ? tid : name == "rn" ? rn : name == "role" ? role : "");
      },
      scope);
  return kept ? std::optional(std::move(scope)) : std::nullopt;
}

Json::Value DecodePayload(std::string_view segment) {
  return DecodeObject(segment, Failure::kPayload);
}

// Of the header only "alg" is written. The signature covers the encoded segments, not the JSON
// behind them, so both must be encoded before Sign is called. For an unsigned header the third
// segment is empty and the text ends in a dot.
std::string Encode(const Json::Value& claims, const Key& key, const Header& header) {
  Json::Value headerObject;
  headerObject["alg"] = header.alg;
  const std::string first = EncodeObject(headerObject);
  const std::string second = EncodeObject(claims);
  return first + '.' + second + '.' + ToBase64(GetAlgorithm(header)->Sign(first, second, key));
}

std::vector<std::uint8_t> FromBase64(std::string_view text) {
  auto bytes = Common::DecodeBase64WithTable(text, Common::kBase64Url, /*paddingRequired=*/false);
  if (!bytes) throw Malformed(At(Failure::kBase64));
  return std::move(*bytes);
}

}  // namespace Network::JWT
