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

struct TokenScope {
  Common::String tid;  // The tenant.
  Common::String rn;   // The service.
  Common::String role;
  Common::String rp;
  Common::String rs;  // The resource.
};

struct Token {
  Common::String sub;
  Common::String client_id;
  Common::String sub_type;
  Common::String uid;
  Common::String email;
  Common::String name;
  Common::String tenantId;
  Common::String tenantUUID;
  std::set<Common::String> isMemberOf;
  Common::String sid;
  Common::String impersonatorUid;
  std::uint64_t iamUserId = 0;
  std::vector<TokenScope> scope;

  Common::String iss;
  std::set<Common::String> aud;
  Common::DateTime exp{Common::DateTime::Kind::Utc};
  Common::DateTime nbf{Common::DateTime::Kind::Utc};
  Common::DateTime iat{Common::DateTime::Kind::Utc};
  Common::String jti;

  std::vector<std::map<std::string, Common::String>> roles;
};

}  // namespace Network::JWT
