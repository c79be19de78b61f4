// The scopes that give access to the routes.
#pragma once

#include <span>

#include "common/text/string.h"

namespace Http {

// Matches a token's scope entry whose "rn" and "role" are exactly these texts.
// It refers to texts that live as long as the module.
struct ScopeEntry {
  Common::StringView service;
  Common::StringView role;

  friend constexpr bool operator==(const ScopeEntry&, const ScopeEntry&) = default;
};

inline constexpr ScopeEntry kProtectionReadWrite{u"protection", u"readwrite"};
inline constexpr ScopeEntry kProtectionReadOnly{u"protection", u"readonly"};
inline constexpr ScopeEntry kAgent{u"", u"agent"};
inline constexpr ScopeEntry kAgentResourcesRead{u"agent_resources", u"read"};
inline constexpr ScopeEntry kPolicyAdministration{u"policy_manager", u"admin"};

// The pairs that each access set of the routes allows, in the order in which they are tried.
inline constexpr ScopeEntry kReadScopes[] = {kProtectionReadWrite, kProtectionReadOnly, kAgent,
                                             kAgentResourcesRead};
inline constexpr ScopeEntry kWriteScopes[] = {kProtectionReadWrite, kAgent};
inline constexpr ScopeEntry kAdministrationScopes[] = {kPolicyAdministration};

// Every access set of the routes: a pair that none of them allows opens no route.
inline constexpr std::span<const ScopeEntry> kAccessSets[] = {kReadScopes, kWriteScopes,
                                                              kAdministrationScopes};

}  // namespace Http
