#include <algorithm>
#include <atomic>
#include <thread>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include "common/text/base64.h"
#include "common/text/utf8.h"
#include "json/strict.h"
#include "jwt/api.h"
#include "jwt/errors.h"
#include "tests/support/errors.h"

namespace Network::JWT {
namespace {

Key Own(EVP_PKEY* key) { return {key, EVP_PKEY_free}; }

Key HmacKey(const std::vector<std::uint8_t>& secret = {1, 2, 3}) {
  return Own(EVP_PKEY_new_raw_private_key(EVP_PKEY_HMAC, nullptr, secret.data(), secret.size()));
}

Key RsaPublicKey(const std::vector<std::uint8_t>& modulus) {
  BIGNUM* n = BN_bin2bn(modulus.data(), static_cast<int>(modulus.size()), nullptr);
  OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_N, n);
  OSSL_PARAM_BLD_push_uint(builder, OSSL_PKEY_PARAM_RSA_E, 65537);
  OSSL_PARAM* parameters = OSSL_PARAM_BLD_to_param(builder);
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  EVP_PKEY* key = nullptr;
  EVP_PKEY_fromdata_init(context);
  EVP_PKEY_fromdata(context, &key, EVP_PKEY_PUBLIC_KEY, parameters);
  EVP_PKEY_CTX_free(context);
  OSSL_PARAM_free(parameters);
  OSSL_PARAM_BLD_free(builder);
  BN_free(n);
  return Own(key);
}

std::string Signed(std::string_view claims, const char* alg = "HS256", const Key& key = HmacKey()) {
  Json::Value value;
  EXPECT_TRUE(StrictJson::Parse(claims, value)) << claims;
  return Encode(value, key, {.alg = alg});
}

// A token of these texts as they stand, signed with HS256 and the secret {1, 2, 3}.
std::string Raw(std::string_view header, std::string_view claims) {
  const auto base64 = [](std::string_view text) {
    return Common::EncodeBase64WithTable(std::vector<std::uint8_t>(text.begin(), text.end()),
                                         Common::kBase64Url, /*pad=*/false);
  };
  const std::string signingInput = base64(header) + '.' + base64(claims);
  const Signature signature = GetAlgorithm({})->Sign(base64(header), base64(claims), HmacKey());
  return signingInput + '.' +
         Common::EncodeBase64WithTable(signature, Common::kBase64Url, /*pad=*/false);
}

TEST(JwtAlgorithm, VerifiesTheExamplesOfRfc7515) {
  constexpr std::string_view kPayload =
      "eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogImh0dHA6Ly9leGFtcGxlLmNvbS9pc19yb290Ijp0cnVl"
      "fQ";
  const struct {
    const char *alg, *header, *signature;
    Key key;
  } kCases[] = {
      {"HS256", "eyJ0eXAiOiJKV1QiLA0KICJhbGciOiJIUzI1NiJ9",
       "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk",
       HmacKey(FromBase64("AyM1SysPpbyDfgZld3umj1qzKObwVMkoqQ-EstJQLr_T-"
                          "1qS0gZH75aKtMN3Yj0iPS4hcgUuTwjAzZr1Z9CAow"))},
      {"RS256", "eyJhbGciOiJSUzI1NiJ9",
       "cC4hiUPoj9Eetdgtv3hF80EGrhuB__dzERat0XF9g2VtQgr9PJbu3XOiZj5RZmh7AAuHIm4Bh-0Qc_lF5YKt_"
       "O8W2Fp5jujGbds9uJdbF9CUAr7t1dnZcAcQjbKBYNX4BAynRFdiuB--f_"
       "nZLgrnbyTyWzO75vRK5h6xBArLIARNPvkSjtQBMHlb1L07Qe7K0GarZRmB_eSN9383LcOLn6_dO--xi12jzDwusC-"
       "eOkHWEsqtFZESc6BfI7noOPqvhJ1phCnvWh6IeYI2w9QOYEUipUTI8np6LbgGY9Fs98rqVt5AXLIhWkWywlVmtVrBp0"
       "igcN_IoypGlUPQGe77Rw",
       RsaPublicKey(FromBase64(
           "ofgWCuLjybRlzo0tZWJjNiuSfb4p4fAkd_wWJcyQoTbji9k0l8W26mPddxHmfHQp-Vaw-"
           "4qPCJrcS2mJPMEzP1Pt0Bm4d4QlL-yRT-SFd2lZS-pCgNMsD1W_YpRPEwOWvG6b32690r2jZ47soMZo9wGzjb_"
           "7OMg0LOL-bSf63kpaSHSXndS5z5rexMdbBYUsLA9e-KXBdQOS-"
           "UTo7WTBEMa2R2CapHg665xsmtdVMTBQY4uDZlxvb3qCo5ZwKh9kG4LT6_I5IhlJH7aGhyxXFvUK-"
           "DWNmoudF8NAco9_h9iaGNj8q2ethFkMLs91kzk2PAcDTW9gb54h4FRWyuXpoQ"))},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.alg);
    const auto algorithm = GetAlgorithm({.alg = row.alg});
    Signature signature = FromBase64(row.signature);
    EXPECT_TRUE(algorithm->Verify(row.header, kPayload, signature, row.key));
    EXPECT_FALSE(algorithm->Verify(row.header, kPayload.substr(1), signature, row.key));
    signature.pop_back();
    EXPECT_FALSE(algorithm->Verify(row.header, kPayload, signature, row.key));
  }
}

TEST(JwtAlgorithm, RefusesUnknownNamesAndUnsuitableKeys) {
  for (const char* alg : {"HS1", "PS256", "HX256", "HS999"}) {
    EXPECT_ERROR(GetAlgorithm({.alg = alg}), kUnsupportedAlgorithm) << alg;
  }
  EXPECT_ERROR(GetAlgorithm({.alg = "RS256"})->Sign("a", "b", HmacKey()), kUnusableKey);
  EXPECT_ERROR(GetAlgorithm({.alg = "hs256"})->Verify("a", "b", {}, nullptr), kUnusableKey);
}

TEST(JwtAlgorithm, APreparedHmacKeySignsAsItsAlgorithm) {
  const std::vector<std::uint8_t> secret{1, 2, 3};
  for (const char* alg : {"HS256", "HS384", "hs512"}) {
    const Network::JWT::HmacKey prepared(alg, secret);
    const Signature signature = prepared.Sign("head", "body");
    EXPECT_EQ(signature, GetAlgorithm({.alg = alg})->Sign("head", "body", prepared.Get())) << alg;
    EXPECT_TRUE(prepared.Verify("head", "body", signature)) << alg;
    EXPECT_FALSE(prepared.Verify("head", "bodY", signature)) << alg;
    EXPECT_FALSE(
        prepared.Verify("head", "body", Signature(signature.begin() + 1, signature.end())));
  }
  for (const char* alg : {"RS256", "none", "HS1", "HS999"}) {
    EXPECT_ERROR(Network::JWT::HmacKey(alg, secret), kUnsupportedAlgorithm) << alg;
  }
}

// Its contexts are kept and used again, by whichever thread signs next.
TEST(JwtAlgorithm, APreparedHmacKeySignsAlikeOnManyThreadsAtOnceAndAfterThem) {
  const Network::JWT::HmacKey prepared("HS256", std::vector<std::uint8_t>{4, 5, 6});
  const auto general = GetAlgorithm({.alg = "HS256"});
  const auto sign = [&](int thread, int round) {
    const std::string payload = std::string(thread * 7 + round % 5, 'p') + std::to_string(round);
    return std::pair(prepared.Sign("h", payload), general->Sign("h", payload, prepared.Get()));
  };
  std::atomic<int> mismatches = 0;
  {
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 4; ++thread) {
      threads.emplace_back([&, thread] {
        for (int round = 0; round < 200; ++round) {
          const auto [signature, expected] = sign(thread, round);
          mismatches += signature != expected;
        }
      });
    }
  }
  EXPECT_EQ(mismatches, 0);
  const auto [signature, expected] = sign(0, 0);
  EXPECT_EQ(signature, expected);
}

TEST(JwtDecode, ChecksTheSignatureOnlyWithAKey) {
  constexpr std::string_view kClaims = R"({"sub": "s"})";
  const Key curve = Own(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  EXPECT_EQ(Decode(Signed(kClaims, "ES256", curve), curve, {})->sub, u"s");
  for (const std::string& forged :
       {Signed(kClaims, "HS256", HmacKey({9})), Signed(kClaims, "none")}) {
    EXPECT_ERROR(Decode(forged, HmacKey(), {}), kMalformedToken);
    EXPECT_EQ(Decode(forged, nullptr, {})->sub, u"s");
  }
}

TEST(JwtDecode, ReadsTheClaims) {
  const auto token = Decode(Signed(R"({"uid": "é", "iamUserId": 7, "isMemberOf": ["b", "a", "b"],
      "scope": ["plain", {"tid": "t", "rn": "n", "role": "r", "rs": "x"}],
      "roles": [{"k": true}, 1], "iat": 86400})"),
                            HmacKey(), {});
  EXPECT_EQ(token->uid, u"é");
  EXPECT_EQ(token->iamUserId, 7U);
  EXPECT_EQ(token->isMemberOf, (std::set<Common::String>{u"a", u"b"}));
  ASSERT_EQ(token->scope.size(), 2U);
  EXPECT_EQ(token->scope[0].role, u"plain");
  EXPECT_EQ(token->scope[1].tid + token->scope[1].rn + token->scope[1].rs, u"tnx");
  EXPECT_EQ(token->roles, (decltype(token->roles){{{"k", u"true"}}, {}}));
  EXPECT_EQ(token->iat.GetDay(), 2);
}

TEST(JwtDecode, AppliesTheRules) {
  const std::string justNow = std::to_string(std::time(nullptr) - 10);
  const std::pair<std::string, std::uint32_t> kCases[] = {
      {R"("exp": 0)", kTokenExpired},
      {R"("exp": )" + justNow, 0},
      {R"("exp": 18446744073709551615)", 0},
      {R"("nbf": 9999999999)", kTokenNotYetValid},
      {R"("nbf": 18446744073709551615)", kTokenNotYetValid},
      {R"("aud": ["x", "us"], "iss": "them")", 0},
      {R"("aud": ["x"])", kAudienceMismatch},
      {R"("aud": "x")", kAudienceMismatch},
      {R"("iss": "x")", kIssuerMismatch},
      {R"("scope": [""])", kMalformedToken},
      {R"("scope": [1])", kMalformedToken},
      {R"("scope": [{"role": "r"}])", kMalformedToken},
  };
  const DecodeOptions options{.leewaySeconds = 3600, .issuer = u"them", .audience = u"us"};
  for (const auto& [claims, code] : kCases) {
    const std::string token = Signed(R"({"sub": "s", )" + claims + "}");
    EXPECT_ERROR(Decode(token, nullptr, options), code) << claims;
  }
}

// The token holders that keep a verdict ask this too, so that they drop it when Decode would.
TEST(JwtDecode, ATokenExpiresOnceItsExpiryAndTheLeewayHavePassed) {
  using Common::DateTime;
  const auto at = [](std::int64_t seconds, std::uint32_t milliseconds = 0) {
    return DateTime(DateTime::Kind::Utc, seconds, milliseconds * 1'000'000);
  };
  const struct {
    DateTime exp, now;
    DecodeOptions options;
    bool expired;
  } kCases[] = {
      {at(100), at(100), {}, false},
      {at(100), at(100, 1), {}, true},
      {at(100), at(101), {.leewaySeconds = 1}, false},
      {at(100), at(101, 1), {.leewaySeconds = 1}, true},
      {at(100), at(200), {.checkTimes = false}, false},
      {DateTime(DateTime::Kind::Utc), at(200), {}, false},
  };
  for (const auto& [exp, now, options, expired] : kCases) {
    EXPECT_EQ(HasExpired(exp, now, options), expired)
        << now.GetSecondsSinceEpoch() << " " << options.leewaySeconds;
  }
}

TEST(JwtDecode, RefusesMembersNamedTwiceAndCriticalExtensions) {
  constexpr std::string_view kHeader = R"({"alg": "HS256"})";
  constexpr std::string_view kClaims = R"({"sub": "s", "scope": [{"tid": "t", "role": "r"}]})";
  ASSERT_EQ(Decode(Raw(kHeader, kClaims), HmacKey(), {})->sub, u"s");
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {R"({"alg": "HS256", "alg": "none"})", kClaims},
      {R"({"alg": "HS256", "crit": ["exp"]})", kClaims},
      {R"({"alg": "HS256", "crit": null})", kClaims},
      {kHeader, R"({"sub": "s", "sub": "admin"})"},
      {kHeader, R"({"sub": "s", "scope": [{"tid": "t", "role": "r", "role": "admin"}]})"},
      // The same names, once written with an escape.
      {R"({"alg": "HS256", "\u0061lg": "none"})", kClaims},
      {R"({"alg": "HS256", "cr\u0069t": []})", kClaims},
      {kHeader, R"({"sub": "s", "s\u0075b": "admin"})"},
  };
  for (const auto& [header, claims] : kCases) {
    EXPECT_ERROR(Decode(Raw(header, claims), HmacKey(), {}), kMalformedToken) << header << claims;
    EXPECT_ERROR(Decode(Raw(header, claims), nullptr, {}), kMalformedToken) << header << claims;
  }
}

// One reader reads the segments, and what it does not read as exactly one object is malformed.
TEST(JwtDecode, RefusesASegmentThatIsNotExactlyOneObject) {
  constexpr std::string_view kHeader = R"({"alg": "HS256"})";
  constexpr std::string_view kClaims = R"({"sub": "s"})";
  const Key key = HmacKey();
  const auto token =
      Decode(Raw(kHeader, R"({"sub": "\u00e9\ud83d\ude00\"", "iamUserId": 1e2})"), key, {});
  EXPECT_EQ(token->sub, u"\u00e9\U0001F600\"");
  EXPECT_EQ(token->iamUserId, 100U);
  for (const std::string& bad : {
           std::string(R"({"sub": "s"} trailing)"),
           std::string(R"({"sub": "s"}{"sub": "t"})"),
           std::string(R"({"sub": "s"} // note)"),
           std::string(R"({/* note */ "sub": "s"})"),
           std::string(R"({"sub": "s", "iamUserId": +1})"),
           std::string(R"({"sub": "s", "iamUserId": 01})"),
           std::string(R"({"sub": "s",})"),
           std::string(R"({"sub": "\ud800"})"),
           std::string("{\"sub\": \"s\t\"}"),
           std::string("\xEF\xBB\xBF{\"sub\": \"s\"}"),
           std::string(R"(["sub"])"),
       }) {
    std::string header = bad;
    if (const std::size_t at = header.find(R"("sub": "s")"); at != std::string::npos) {
      header.replace(at, 10, R"("alg": "HS256")");
    }
    EXPECT_ERROR(Decode(Raw(header, kClaims), key, {}), kMalformedToken) << header;
    EXPECT_ERROR(Decode(Raw(kHeader, bad), key, {}), kMalformedToken) << bad;
    EXPECT_ERROR(Decode(Raw(kHeader, bad), nullptr, {}), kMalformedToken) << bad;
  }
}

// The text before the NUL, which is all that the UTF-16 form keeps, would match what the entry
// does not say: "resource_id=x\u0000y" would name the resource x.
TEST(JwtDecode, AScopeEntryWithANulInAnyMemberIsLeftOut) {
  const Network::JWT::HmacKey prepared("HS256", std::vector<std::uint8_t>{1, 2, 3});
  for (const char* entry : {
           R"({"tid": "t\u0000x", "rn": "n", "role": "r"})",
           R"({"tid": "t", "rn": "n\u0000", "role": "r"})",
           R"({"tid": "t", "rn": "n", "role": "r\u0000x"})",
           R"({"tid": "t", "rn": "n", "role": "r", "rp": "\u0000"})",
           R"({"tid": "t", "rn": "n", "role": "r", "rs": "resource_id=x\u0000y"})",
           R"("r\u0000")",
       }) {
    SCOPED_TRACE(entry);
    const std::string token =
        Raw(R"({"alg": "HS256"})", std::string(R"({"sub": "s", "scope": [)") + entry +
                                       R"(, {"tid": "t", "rn": "n", "role": "r", "rs": "x"}]})");
    Header header;
    for (const auto& scope : {DecodeFull(token, HmacKey(), header, {})->scope}) {
      ASSERT_EQ(scope.size(), 1U);
      EXPECT_EQ(scope[0].rs, u"x");
    }
    const auto utf8 = DecodeUtf8(token, prepared, header, {})->scope;
    ASSERT_EQ(utf8.size(), 1U);
    EXPECT_EQ(utf8[0].rs, "x");
  }
  EXPECT_FALSE(ScopeFromTexts("t", std::string_view("n\0x", 3), "r"));
  EXPECT_FALSE(ScopeFromTexts(std::string_view("t\0", 2), "n", "r"));
  EXPECT_EQ(ScopeFromTexts("t", "n", "r")->rn, u"n");
  for (const std::string_view tid : {std::string_view(), std::string_view("\0x", 2)}) {
    EXPECT_ERROR(ScopeFromTexts(tid, "n", "r"), kMalformedToken);
  }
}

std::string BeforeNul(const Common::String& text) { return Common::ConvertToUtf8(text); }
std::string BeforeNul(const std::string& text) { return text.substr(0, text.find('\0')); }
bool HoldsNul(const auto& text) { return std::ranges::count(text, 0) != 0; }

// The UTF-8 road must judge every token as the UTF-16 one does, and read the same scope entries.
TEST(JwtDecode, ThePreparedKeyAndUtf8TextsGiveTheSameVerdicts) {
  // "~" stands for the JSON escape of a NUL.
  const auto withNul = [](std::string text) {
    for (std::size_t at; (at = text.find('~')) != std::string::npos;)
      text.replace(at, 1, "\\u0000");
    return text;
  };
  const std::string kCases[] = {
      Signed(
          R"({"sub": "s", "scope": [{"tid": "t", "rn": "n", "role": "r", "rs": "x"}, "plain"]})"),
      Signed(withNul(R"({"sub": "s", "exp": 9999999999,
                         "scope": [{"tid": "t", "rn": "protection~x", "role": "r~"}, "p~q"]})")),
      Signed(withNul(R"({"uid": "é", "aud": "x", "iss": "y", "email": "a~\u00ff"})")),
      Signed(withNul(R"({"sub": "~s"})")),
      Signed(withNul(R"({"sub": "s", "scope": [{"tid": "~", "role": "r"}]})")),
      Signed(withNul(R"({"sub": "s", "scope": [{"tid": "t", "role": "~r"}]})")),
      Signed(withNul(R"({"sub": "s", "scope": ["~"]})")),
      Signed(R"({"sub": "s", "scope": [{"tid": "t", "rn": 1, "role": ""}]})"),
      Signed(R"({"sub": "s", "exp": 0})"),
      Signed(R"({"sub": "s", "nbf": 9999999999})"),
      Signed(R"({"sub": "s", "aud": ["z"]})"),
      Signed(R"({"sub": "s", "iss": "z"})"),
      Signed(R"({"sub": "s"})", "HS512"),
      Signed(R"({"sub": "s"})", "hs256"),
      Signed(R"({"sub": "s"})", "none"),
      Signed(R"({"sub": "s"})", "HS256", HmacKey({9})),
      Raw(R"({"alg": "RS256"})", R"({"sub": "s"})"),
      Raw(R"({"alg": "HS256"})", "{\"sub\": \"\xC3\"}"),
      Raw(R"({"alg": "HS256"})", "{\"sub\": \"s\", \"name\": \"\xFF\"}"),
      Raw(R"({"alg": "HS256", "iri": "\u00e9"})", R"({"sub": "s", "roles": [{"k": 1}]})"),
      "e30.e30",
      "e30.e30.e30.",
      Signed("[1]"),
  };
  const Network::JWT::HmacKey key("HS256", std::vector<std::uint8_t>{1, 2, 3});
  for (const std::string& text : kCases) {
    SCOPED_TRACE(text);
    const auto outcome = [](const auto& decode) {
      std::string verdict;
      try {
        Header header{.alg = ""};
        const auto token = decode(header);
        for (const auto& scope : token->scope) {
          for (const auto* field : {&scope.tid, &scope.rn, &scope.role, &scope.rp, &scope.rs}) {
            verdict += BeforeNul(*field) + '|';
          }
          verdict +=
              std::to_string(HoldsNul(scope.rn)) + std::to_string(HoldsNul(scope.role)) + ';';
        }
      } catch (const Common::Error& error) {
        const char* field = error.GetString("field");
        verdict = std::to_string(error.GetCode()) + (field != nullptr ? field : "");
      } catch (const std::runtime_error& error) {
        verdict = error.what();
      }
      return verdict;
    };
    const DecodeOptions options{.issuer = u"y", .audience = u"x"};
    EXPECT_EQ(outcome([&](Header& header) { return DecodeFull(text, key.Get(), header, options); }),
              outcome([&](Header& header) { return DecodeUtf8(text, key, header, options); }));
  }
}

// Callers tell the failures apart by the function that each is recorded in.
TEST(JwtDecode, RecordsEachFailureInTheFunctionThatItsCallersKnow) {
  constexpr std::string_view kHeader = R"({"alg": "HS256"})";
  const DecodeOptions options{.issuer = u"them", .audience = u"us"};
  const auto decode = [&](const std::string& text) {
    return Testing::ThrownBy([&] { return Decode(text, HmacKey(), options); });
  };
  const struct {
    Common::Error error;
    std::uint32_t code;
    const char* function;
  } kCases[] = {
      {decode("e30.e30"), kMalformedToken, "DecodeFull"},
      {decode("!.e30."), kMalformedToken, "FromBase64"},
      {decode(Raw(R"({"alg": "HS256", "crit": []})", R"({"sub": "s"})")), kMalformedToken,
       "DecodeHeader"},
      {decode(Raw("[1]", R"({"sub": "s"})")), kMalformedToken, "DecodeHeader"},
      {decode(Raw(kHeader, R"({"sub": "s")")), kMalformedToken, "DecodePayload"},
      {decode(Raw(kHeader, "{\"sub\": \"\xC3\"}")), kMalformedToken, "Do"},
      {decode(Raw("{\"alg\": \"HS256\", \"iri\": \"\xFF\"}", R"({"sub": "s"})")), kMalformedToken,
       "Do"},
      {decode(Raw(kHeader, R"({"sub": "s", "scope": [""]})")), kMalformedToken, "Do"},
      {decode(Raw(kHeader, R"({"sub": "s", "scope": [1]})")), kMalformedToken, "Do"},
      {decode(Raw(kHeader, R"({"sub": "s", "scope": [{"role": "r"}]})")), kMalformedToken, "Do"},
      {Testing::ThrownBy([] { return TokenFromClaims(Json::Value(1)); }), kMalformedToken,
       "FillPayload"},
      {decode(Raw(kHeader, "{}")), kMalformedToken, "ValidatePayload"},
      {decode(Signed(R"({"sub": "s"})", "HS256", HmacKey({9}))), kMalformedToken, "DecodeFull"},
      {decode(Raw(kHeader, R"({"sub": "s", "exp": 0})")), kTokenExpired, "DecodeFull"},
      {decode(Raw(kHeader, R"({"sub": "s", "nbf": 9999999999})")), kTokenNotYetValid, "DecodeFull"},
      {decode(Raw(kHeader, R"({"sub": "s", "aud": ["x"]})")), kAudienceMismatch, "DecodeFull"},
      {decode(Raw(kHeader, R"({"sub": "s", "iss": "x"})")), kIssuerMismatch, "DecodeFull"},
  };
  for (const auto& [error, code, function] : kCases) {
    SCOPED_TRACE(function);
    EXPECT_EQ(error.GetCode(), code);
    EXPECT_STREQ(error.GetLineTag().function, function);
    EXPECT_STREQ(error.GetLineTag().file, "jwt/api.cpp");
  }
}

TEST(JwtDecode, RefusesMalformedTokens) {
  for (const std::string& text : {std::string("e30.e30"), Signed(R"({"sub": "s"})") + ".",
                                  std::string("!.e30."), std::string("W10.e30."), Signed("[1]")}) {
    EXPECT_ERROR(Decode(text, nullptr, {}), kMalformedToken) << text;
  }
  const auto error = Testing::ThrownBy([] { return Decode(Signed("{}"), nullptr, {}); });
  EXPECT_STREQ(error.GetString("field"), "sub|uid");
  EXPECT_THROW(Decode(Signed(R"({"sub": 1})"), nullptr, {}), std::runtime_error);
}

}  // namespace
}  // namespace Network::JWT
