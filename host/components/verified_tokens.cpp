/*
 * Answers repeated checks of a token from a map of earlier verdicts, so that verification runs
 * only on a miss. Judge looks up, verifies and stores in turn, but holds no lock across the three:
 * two threads may verify one token at once, and the later one then replaces the entry. Find and
 * Keep both switch the map to the caller's key first, so the verdicts of two keys never mix.
 */
#include "host/components/verified_tokens.h"

#include <algorithm>
#include <iterator>

#include <openssl/crypto.h>

namespace Host {
bool VerifiedTokens::SameBytes::operator()(std::string_view a, std::string_view b) const {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

VerifiedTokens::Claims VerifiedTokens::Judge(const std::string& token,
                                             const TokenAuthority& authority) {
  const Common::DateTime now = Common::DateTime::NowUtc();
  if (Claims kept = Find(token, authority.KeyId(), now)) return kept;
  Claims claims = authority.Verify(token);
  Keep(token, authority.KeyId(), claims, now);
  return claims;
}

VerifiedTokens::Claims VerifiedTokens::Find(std::string_view token, std::uint64_t key,
                                            const Common::DateTime& now) {
  const Common::ScopedLock lock(mutex_);
  UseKey(key);
  const auto found = claims_.find(token);
  if (found == claims_.end()) return nullptr;
  if (!TokenAuthority::IsGoodAt(*found->second, now)) {
    claims_.erase(found);
    return nullptr;
  }
  return found->second;
}

void VerifiedTokens::Keep(std::string_view token, std::uint64_t key, Claims claims,
                          const Common::DateTime& now) {
  if (capacity_ == 0 || !claims->exp.IsValid() || !TokenAuthority::IsGoodAt(*claims, now)) return;
  const Common::ScopedLock lock(mutex_);
  UseKey(key);
  // Replacing an entry does not grow the map, so only a new token may push another out.
  if (!claims_.contains(token)) MakeRoom(now);
  claims_.insert_or_assign(std::string(token), std::move(claims));
}

std::size_t VerifiedTokens::Size() const {
  const Common::ScopedLock lock(mutex_);
  return claims_.size();
}

void VerifiedTokens::UseKey(std::uint64_t key) {
  if (key == key_) return;
  claims_.clear();
  key_ = key;
}

void VerifiedTokens::MakeRoom(const Common::DateTime& now) {
  if (claims_.size() < capacity_) return;
  std::erase_if(
      claims_, [&now](const auto& entry) { return !TokenAuthority::IsGoodAt(*entry.second, now); });
  if (claims_.size() < capacity_) return;
  // Here no kept token has expired, and Keep has turned away a capacity of 0, so the map has an
  // entry to erase.
  claims_.erase(std::ranges::min_element(claims_, [](const auto& a, const auto& b) {
    return Common::DateTime::Compare(a.second->exp, b.second->exp) < 0;
  }));
}

}  // namespace Host
