/*
 * Checks a cache of token verdicts, passing the clock in with each call so that expiry needs no
 * waiting. Some tests store claims with Keep and look them up with Find under a key number, while
 * two compare TokenAuthority's AcceptedUntil with its IsGoodAt, the boundary the cache is held to.
 * The last two go through Judge, which takes an authority in place of a key and an instant and
 * either yields claims or fails with an error code.
 */
#include "host/components/verified_tokens.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "jwt/errors.h"
#include "tests/support/errors.h"

namespace Host {
namespace {

using Common::DateTime;

SecretKey KeyOf(std::uint8_t byte) {
  SecretKey key;
  key.fill(byte);
  return key;
}

// Built once and shared, so tokens issued in one place are judged under the same key.
const TokenAuthority& FirstAuthority() {
  static const TokenAuthority authority(KeyOf(1));
  return authority;
}

// The tests compare the returned pointer itself, so a match means the very object that was kept,
// not an equal copy.
VerifiedTokens::Claims ExpiringAt(const DateTime& exp) {
  auto claims = std::make_shared<Network::JWT::Utf8Token>();
  claims->sub = "s";
  claims->exp = exp;
  return claims;
}

// Claims that expire at `exp`, seconds since 1970.
VerifiedTokens::Claims ExpiringAt(std::int64_t exp) {
  return ExpiringAt(DateTime(DateTime::Kind::Utc, exp));
}

// The milliseconds become the nanosecond part, so keep them below 1000: At(100, 1) is 100 s and
// 1,000,000 ns.
DateTime At(std::int64_t seconds, std::uint32_t milliseconds = 0) {
  return {DateTime::Kind::Utc, seconds, milliseconds * 1'000'000};
}

constexpr std::uint64_t kKey = 7;
constexpr std::uint64_t kOtherKey = 8;

TEST(VerifiedTokens, AVerdictHoldsUntilTheTokenExpiresAndNoLonger) {
  VerifiedTokens verified;
  const auto claims = ExpiringAt(100);
  verified.Keep("t", kKey, claims, At(10));
  EXPECT_EQ(verified.Find("t", kKey, At(10)), claims);
  // The expiry instant itself still counts as valid; the first refusal comes one millisecond
  // later.
  EXPECT_EQ(verified.Find("t", kKey, At(100)), claims);
  EXPECT_EQ(verified.Find("t", kKey, At(100, 1)), nullptr);
  // Gone, not only hidden: an earlier clock does not bring it back.
  EXPECT_EQ(verified.Find("t", kKey, At(10)), nullptr);
  EXPECT_EQ(verified.Size(), 0u);

  // Neither a token that has expired nor one without an expiry is kept.
  verified.Keep("late", kKey, ExpiringAt(100), At(100, 1));
  verified.Keep("never", kKey, std::make_shared<Network::JWT::Utf8Token>(), At(10));
  EXPECT_EQ(verified.Size(), 0u);
}

// What the server keeps of a verdict ends where the cache drops it.
TEST(VerifiedTokens, AVerdictEndsAtTheFirstInstantThatVerificationRefuses) {
  const auto claims = ExpiringAt(100);
  const DateTime until = TokenAuthority::AcceptedUntil(*claims);
  EXPECT_EQ(DateTime::DifferenceMs(until, At(100)), 1);
  DateTime before = until;
  // Steps back from 100.001 s to exactly the expiry, the last instant accepted.
  before.AddMilliseconds(-1);
  EXPECT_TRUE(TokenAuthority::IsGoodAt(*claims, before));
  EXPECT_FALSE(TokenAuthority::IsGoodAt(*claims, until));
}

// A token whose expiry is read as the last instant that a time holds, or lies within a millisecond
// of it, is accepted until that instant.
TEST(VerifiedTokens, AVerdictOnATokenThatExpiresAtTheEndOfTimeLastsUntilThen) {
  const DateTime last = DateTime::MaxValue();
  // The second value leaves less than a millisecond in the last second: 999,000,001 + 1,000,000 ns
  // passes 1,000,000,000, so the usual extra millisecond would run beyond the largest time.
  for (const std::uint32_t nanoseconds : {last.GetNanoseconds(), 999'000'001u}) {
    SCOPED_TRACE(nanoseconds);
    const auto claims =
        ExpiringAt(DateTime(DateTime::Kind::Utc, DateTime::kMaxSeconds, nanoseconds));
    const DateTime until = TokenAuthority::AcceptedUntil(*claims);
    EXPECT_EQ(DateTime::Compare(until, last), 0);
    // Unlike an ordinary expiry, the end itself is still good, as no later instant exists to be
    // the first refused.
    EXPECT_TRUE(TokenAuthority::IsGoodAt(*claims, until));
  }
}

TEST(VerifiedTokens, AnotherKeyDropsEveryVerdict) {
  VerifiedTokens verified;
  verified.Keep("a", kKey, ExpiringAt(100), At(10));
  verified.Keep("b", kKey, ExpiringAt(100), At(10));
  // A lookup under a different key empties the cache rather than just missing, so "b" is gone even
  // under its own key.
  EXPECT_EQ(verified.Find("a", kOtherKey, At(10)), nullptr);
  EXPECT_EQ(verified.Size(), 0u);
  EXPECT_EQ(verified.Find("b", kKey, At(10)), nullptr);

  verified.Keep("a", kOtherKey, ExpiringAt(100), At(10));
  // Keep switches keys too: storing "b" under kKey drops the "a" just stored under kOtherKey.
  verified.Keep("b", kKey, ExpiringAt(100), At(10));
  EXPECT_EQ(verified.Find("a", kKey, At(10)), nullptr);
  EXPECT_NE(verified.Find("b", kKey, At(10)), nullptr);
}

TEST(VerifiedTokens, OnlyTheSameBytesMatch) {
  VerifiedTokens verified;
  const std::string token = "abc.def.ghi";
  verified.Keep(token, kKey, ExpiringAt(100), At(10));
  for (std::size_t at = 0; at < token.size(); ++at) {
    std::string other = token;
    // Flips the lowest bit, so 'a' (0x61) becomes '`' (0x60): same length, one byte different, at
    // each position in turn.
    other[at] ^= 1;
    EXPECT_EQ(verified.Find(other, kKey, At(10)), nullptr) << other;
  }
  for (const std::string_view other : {"abc.def.gh", "abc.def.ghi ", "", "Abc.def.ghi"}) {
    EXPECT_EQ(verified.Find(other, kKey, At(10)), nullptr) << other;
  }
  // The explicit length of 12 takes in the trailing zero byte; without it the view would end at 11
  // characters and match.
  EXPECT_EQ(verified.Find(std::string_view("abc.def.ghi\0", 12), kKey, At(10)), nullptr);
  EXPECT_NE(verified.Find(token, kKey, At(10)), nullptr);
}

TEST(VerifiedTokens, BeyondItsCapacityTheExpiredAndThenTheSoonestExpiringMakeRoom) {
  VerifiedTokens verified(3);
  verified.Keep("soon", kKey, ExpiringAt(20), At(10));
  verified.Keep("later", kKey, ExpiringAt(50), At(10));
  verified.Keep("latest", kKey, ExpiringAt(90), At(10));
  // Nothing has expired at 10, so "soon" (20) gives way, the earliest expiry of those held.
  verified.Keep("new", kKey, ExpiringAt(40), At(10));
  EXPECT_EQ(verified.Size(), 3u);
  EXPECT_EQ(verified.Find("soon", kKey, At(10)), nullptr);
  for (const char* kept : {"later", "latest", "new"}) {
    EXPECT_NE(verified.Find(kept, kKey, At(10)), nullptr) << kept;
  }

  // Two that have expired make room for one: both go.
  verified.Keep("newer", kKey, ExpiringAt(80), At(60));
  // At 60, "new" (40) and "later" (50) are over, leaving "latest" (90) and "newer" (80).
  EXPECT_EQ(verified.Size(), 2u);
  EXPECT_NE(verified.Find("newer", kKey, At(60)), nullptr);
  EXPECT_NE(verified.Find("latest", kKey, At(60)), nullptr);

  // A verdict kept again takes no second place, and no other's.
  verified.Keep("third", kKey, ExpiringAt(70), At(60));
  const auto again = ExpiringAt(95);
  // The cache is full here, so counting this as a new entry would push out "third" (70), the
  // soonest to expire.
  verified.Keep("latest", kKey, again, At(60));
  EXPECT_EQ(verified.Size(), 3u);
  EXPECT_EQ(verified.Find("latest", kKey, At(60)), again);
  for (const char* kept : {"newer", "third"}) {
    EXPECT_NE(verified.Find(kept, kKey, At(60)), nullptr) << kept;
  }
}

TEST(VerifiedTokens, JudgesAsTheAuthorityDoesAndKeepsOnlyWhatItAccepts) {
  const TokenAuthority& authority = FirstAuthority();
  VerifiedTokens verified;
  const std::string token = authority.Issue("alice", {{"protection", "readonly", ""}}, 60);
  const VerifiedTokens::Claims claims = verified.Judge(token, authority);
  EXPECT_EQ(claims->sub, "alice");
  EXPECT_EQ(verified.Size(), 1u);
  // The same pointer again shows that the kept verdict answered.
  EXPECT_EQ(verified.Judge(token, authority), claims);

  // The first character of the signature is six of its bits (the last one holds padding too).
  std::string forged = token;
  char& signature = forged[forged.rfind('.') + 1];
  signature = signature == 'A' ? 'B' : 'A';
  const std::pair<std::string, Common::ErrorCode> kRefused[] = {
      {forged, Network::JWT::kMalformedToken},
      {authority.Issue("alice", {}, -1), Network::JWT::kTokenExpired},
      {"x.y.z", Network::JWT::kMalformedToken},
      {"", Network::JWT::kMalformedToken},
  };
  for (const auto& [refused, code] : kRefused) {
    EXPECT_ERROR(verified.Judge(refused, authority), code) << refused;
    // Judged twice because a refusal is not remembered: the second attempt must fail with the same
    // code.
    EXPECT_ERROR(verified.Judge(refused, authority), code) << refused;
  }
  EXPECT_EQ(verified.Size(), 1u);

  // Another authority refuses the token, though its verdict under the first was kept.
  const TokenAuthority other(KeyOf(2));
  EXPECT_NE(other.KeyId(), authority.KeyId());
  EXPECT_ERROR(verified.Judge(token, other), Network::JWT::kMalformedToken);
  // The other key id emptied the cache, and the refused token added nothing.
  EXPECT_EQ(verified.Size(), 0u);
}

TEST(VerifiedTokens, ThreadsJudgeTogether) {
  const TokenAuthority& authority = FirstAuthority();
  // Eight tokens compete for four places, so threads keep evicting entries that others are using.
  VerifiedTokens verified(4);
  std::vector<std::string> tokens;
  for (int i = 0; i < 8; ++i) tokens.push_back(authority.Issue(std::to_string(i), {}, 60));
  std::vector<std::jthread> threads;
  for (int thread = 0; thread < 4; ++thread) {
    // `thread` is copied because the loop goes on changing it; the rest is captured by reference
    // and outlives the threads.
    threads.emplace_back([&, thread] {
      for (int round = 0; round < 200; ++round) {
        const std::string& token = tokens[(thread + round) % tokens.size()];
        // Each subject is its token's index, so a verdict handed out for the wrong token shows up.
        EXPECT_EQ(verified.Judge(token, authority)->sub, std::to_string((thread + round) % 8));
      }
    });
  }
  // Destroying a jthread joins it, so the size is read once all judging is over.
  threads.clear();
  EXPECT_LE(verified.Size(), 4u);
}

}  // namespace
}  // namespace Host
