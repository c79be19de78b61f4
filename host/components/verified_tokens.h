// The tokens that an authority has accepted, kept with their claims, so that a token is verified
// once and every later check of it, the host's and the plug-in's, reads that verdict.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/non_copyable.h"
#include "common/thread/lock.h"
#include "common/time/date_time.h"
#include "host/components/token_authority.h"
#include "jwt/token.h"

namespace Host {

// A verdict holds for the token's exact bytes and the key that verified it, until the token
// expires, to the millisecond, as verification itself rules. Only accepted tokens are kept: one
// that is refused is verified again the next time. At most `capacity` are kept; a new one beyond
// that takes the place of those that have expired, or else of the one that expires first.
// Thread-safe.
class VerifiedTokens : Common::NonCopyable {
 public:
  using Claims = std::shared_ptr<const Network::JWT::Utf8Token>;

  static constexpr std::size_t kCapacity = 1024;

  explicit VerifiedTokens(std::size_t capacity = kCapacity) : capacity_(capacity) {}

  // The claims of the token as `authority` judges it now: the verdict kept for its key, or else
  // its verification, which is kept when it passes. Throws what TokenAuthority::Verify throws.
  Claims Judge(const std::string& token, const TokenAuthority& authority);

  // The claims kept for this token and key that are still good at `now`; null if none. A key other
  // than that of the verdicts kept drops them all.
  Claims Find(std::string_view token, std::uint64_t key, const Common::DateTime& now);
  // Keeps the claims, which must have an expiry, of a token that the key verified, unless it has
  // expired at `now`.
  void Keep(std::string_view token, std::uint64_t key, Claims claims, const Common::DateTime& now);

  std::size_t Size() const;

 private:
  // Compares in constant time, so that the time of a look-up tells nothing of a kept token.
  struct SameBytes {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };

  void UseKey(std::uint64_t key) ZQM_REQUIRES(mutex_);
  void MakeRoom(const Common::DateTime& now) ZQM_REQUIRES(mutex_);

  const std::size_t capacity_;
  mutable Common::PlainMutex mutex_;
  std::uint64_t key_ ZQM_GUARDED_BY(mutex_) = 0;
  std::unordered_map<std::string, Claims, Hash, SameBytes> claims_ ZQM_GUARDED_BY(mutex_);
};

}  // namespace Host
