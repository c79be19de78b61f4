#include "agent/host_settings.h"

#include "common/error/error.h"
#include "common/system/process.h"
#include "common/text/numbers.h"
#include "platform/settings.h"

namespace AgentRestApi {
namespace {

template <typename Value>
bool Read(const char* key, Value& out, bool flag, auto convert) {
  Common::String text;
  Common::Error error;
  Settings_Get(key, text, error, flag);
  if (error.IsSuccess()) out = convert(text);
  return error.IsSuccess();
}

}  // namespace

bool GetSetting(const char* key, std::string& out, bool flag) {
  return Read(key, out, flag, Common::ConvertToUtf8);
}

bool GetSetting(const char* key, std::uint32_t& out, bool flag) {
  return Read(key, out, flag, Common::ConvertValue<std::uint32_t>);
}

bool GetSetting(const char* key, bool& out, bool flag) {
  return Read(key, out, flag, Common::ConvertValue<bool>);
}

bool IsServerless() {
  const Common::String value = Common::GetEnvironmentString(u"OSL_SERVERLESS");
  return !value.empty() && value != u"0";
}

}  // namespace AgentRestApi
