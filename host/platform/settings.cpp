#include "host/platform/settings.h"

#include <atomic>

#include "common/text/utf8.h"
#include "host/errors.h"
#include "platform/settings.h"

namespace {

constinit std::atomic<Host::SettingsSource*> currentSource = nullptr;

Common::Error Call(const auto& action) {
  Host::SettingsSource* source = currentSource;
  if (source == nullptr) return Host::Failure("The settings are not available.");
  return Host::ErrorOf([&] { action(*source); });
}

}  // namespace

void Host::SetSettingsSource(SettingsSource* source) { currentSource = source; }

void Settings_Get(const char* key, std::u16string& value, Common::Error& error, bool) {
  error = Call([&](const Host::SettingsSource& source) {
    const std::optional<std::string> text = source.Get(key);
    if (!text) throw Host::Failure(std::string("The setting ") + key + " is not set.");
    value = Common::ToUtf16String(*text);
  });
}

void Settings_Set_To_Override(const char* key, const std::u16string& value, Common::Error& error) {
  error =
      Call([&](Host::SettingsSource& source) { source.Set(key, Common::ConvertToUtf8(value)); });
}
