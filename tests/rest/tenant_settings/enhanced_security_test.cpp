#include "rest/tenant_settings/enhanced_security.h"

#include <gtest/gtest.h>

#include "rest/tenant_settings/settings.h"
#include "tests/support/rest/call.h"

namespace ZqmRestApi {
namespace {

TEST(EnhancedSecurity, IsReadAnewForEachRequest) {
  struct Alternating final : TenantSettings::Settings {
    bool IsEnhancedSecurityEnabled(const RemoteCallOptions&) override { return on = !on; }
    bool on = false;
  } settings;
  Host::ComponentTable components;
  components.Add<TenantSettings::Settings>(Runtime::ComponentId::TenantSettings, settings);
  EXPECT_EQ(Testing::Call(IsEnhancedSecurityEnabled, components).body, "{\"enabled\":true}\n");
  EXPECT_EQ(Testing::Call(IsEnhancedSecurityEnabled, components).body, "{\"enabled\":false}\n");
}

TEST(EnhancedSecurity, AMissingComponentIsWrapped) {
  const auto answer = Testing::Call(IsEnhancedSecurityEnabled);
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Codes(), "0x02900003+0x00ac0002");
  EXPECT_EQ(answer.json["message"], "ZqmRestApi::IsEnhancedSecurityEnabled fail");
}

}  // namespace
}  // namespace ZqmRestApi
