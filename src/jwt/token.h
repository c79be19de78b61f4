#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/text/string.h"
#include "common/time/date_time.h"

namespace Network::JWT {

// The members carry the names of their claims. An absent claim leaves its member empty or invalid.

struct Header {
  std::string alg = "HS256";
  Common::String iri;
  std::vector<Common::String> irn;
};

// The texts are UTF-16 in Token and the claims' own bytes in Utf8Token, which is for a reader that
// has no use for UTF-16. Both are read by the same rules, which judge a text by what comes before
// its first NUL.
template <typename Text>
struct BasicTokenScope {
  Text tid;  // The tenant.
  Text rn;   // The service.
  Text role;
  Text rp;
  Text rs;  // The resource.
};

template <typename Text>
struct BasicToken {
  Text sub;
  Text client_id;
  Text sub_type;
  Text uid;
  Text email;
  Text name;
  Text tenantId;
  Text tenantUUID;
  std::set<Text> isMemberOf;
  Text sid;
  Text impersonatorUid;
  std::uint64_t iamUserId = 0;
  std::vector<BasicTokenScope<Text>> scope;

  Text iss;
  std::set<Text> aud;
  Common::DateTime exp{Common::DateTime::Kind::Utc};
  Common::DateTime nbf{Common::DateTime::Kind::Utc};
  Common::DateTime iat{Common::DateTime::Kind::Utc};
  Text jti;

  std::vector<std::map<std::string, Text>> roles;
};

using TokenScope = BasicTokenScope<Common::String>;
using Token = BasicToken<Common::String>;
using Utf8TokenScope = BasicTokenScope<std::string>;
using Utf8Token = BasicToken<std::string>;

}  // namespace Network::JWT
