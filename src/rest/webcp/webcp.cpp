#include "rest/webcp/webcp.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/diagnostics/log.h"
#include "common/system/process.h"
#include "common/text/format_message.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "json/strict.h"
#include "registry/registry.h"
#include "rest/handler.h"
#include "rest/webcp/caller_instance.h"

namespace ZqmRestApi {
namespace {

using Common::Error;
using Common::ErrorCode;
using Common::FormatMessage;
namespace Status = Http::Status;

constexpr char kSystemConfigurationFile[] = "/usr/lib/Brenvik/system_libs/config";
constexpr ErrorCode kRefused{Status::kBadRequest};

enum class Kind { Switch, Text, MountMethod };

struct Setting {
  std::string_view key;
  Kind kind;
  const char* variable = nullptr;  // Fixes the setting when the configuration file exports it.
};

constexpr Setting kSettings[] = {
    {"EnableWebcp", Kind::Switch},
    {"EnableBackupForAll", Kind::Switch},
    {"RunBackupForAll", Kind::Switch},
    {"MountFolder", Kind::Text, "BRENVIK_MOUNT_DIR"},
    {"TempFolder", Kind::Text, "BRENVIK_MOUNT_TMP_DIR"},
    {"MountMethod", Kind::MountMethod, "WEBCP_DEVICES_TYPE"},
};

struct RegistryEntry {
  Common::String name;
  Common::String text;
};

const Setting* FindSetting(std::string_view key) {
  const Setting* const found = std::ranges::find(kSettings, key, &Setting::key);
  return found != std::end(kSettings) ? found : nullptr;
}

std::string TextOf(const Error& error) { return Common::ConvertToUtf8(error.GetText()); }

// Null when the caller is bound to this machine.
ResponsePtr RefuseOtherInstances(const Http::Request& request,
                                 const Runtime::ServiceHolder& services) {
  Common::String instanceId;
  if (const Error cause = GetInstanceId(instanceId); cause.IsFailure()) {
    return Http::MakeErrorResponseWithStatus(
        Status::kInternalServerError,
        Error(ErrorCode(Status::kInternalServerError), "Failed to read InstanceID from registry")
            .WithReason(cause));
  }
  std::string resourceId;
  Error error = GetResourceIdFromRequest(request, services, resourceId);
  if (error.IsSuccess() &&
      (resourceId.empty() ||
       !Common::EqualsIgnoringAsciiCase(resourceId, Common::ConvertToUtf8(instanceId)))) {
    error = {ErrorCode(Status::kUnauthorized),
             "Client must be constrained to the host instance ID"};
  }
  return error.IsSuccess() ? nullptr
                           : Http::MakeErrorResponseWithStatus(Status::kUnauthorized, error);
}

std::string ReadSystemConfiguration() {
  const std::string path = Common::SystemPath(kSystemConfigurationFile);
  std::ostringstream text;
  if (const std::ifstream file(path); file) {
    text << file.rdbuf();
  } else {
    ZQM_LOG_WARNING("[WebCP] PatchWebCp: failed to open config file: %s. Assume no env is set",
                    path.c_str());
  }
  return text.str();
}

// The file is searched as plain text, so a line that is commented out counts too.
Error CheckConflicts(const std::vector<std::string>& keys) {
  std::string configuration;
  std::string conflicts;
  for (const std::string& key : keys) {
    const Setting* const setting = FindSetting(key);
    if (setting == nullptr || setting->variable == nullptr) continue;
    if (configuration.empty()) configuration = ReadSystemConfiguration();
    if (configuration.find(std::string("export ") + setting->variable) == std::string::npos)
      continue;
    ZQM_LOG_WARNING("[WebCP] PatchWebCp: conflicting env key found: %s", setting->variable);
    if (!conflicts.empty()) conflicts += ',';
    conflicts += setting->variable;
  }
  if (conflicts.empty()) return {};
  return {kRefused, FormatMessage("Conflicting keys: {0}", conflicts)};
}

Error GetValue(const Json::Value& value, Kind kind, std::string& text) {
  if (kind == Kind::Switch) {
    if (!value.isBool()) return {kRefused, "Invalid value type, expect bool"};
    text = StrictJson::AsBool(value) ? "Yes" : "No";
  } else {
    if (!value.isString()) return {kRefused, "Invalid value type, expect string"};
    text = StrictJson::AsString(value);
  }
  return {};
}

Error ReadSetting(const std::string& key, const Json::Value& value, RegistryEntry& entry) {
  const Setting* const setting = FindSetting(key);
  if (setting == nullptr) {
    ZQM_LOG_ERROR("[WebCP] PatchWebCp: unsupported key: %s", key.c_str());
    return {kRefused, FormatMessage("Unsupported key: \"{0}\" ", key)};
  }
  std::string text;
  if (Error error = GetValue(value, setting->kind, text); error.IsFailure()) {
    ZQM_LOG_ERROR("[WebCP] PatchWebCp: %s", TextOf(error).c_str());
    return error;
  }
  if (setting->kind == Kind::MountMethod && !Common::EqualsIgnoringAsciiCase(text, "nbd") &&
      !Common::EqualsIgnoringAsciiCase(text, "dravok")) {
    ZQM_LOG_ERROR("[WebCP] PatchWebCp: invalid mount method: %s", text.c_str());
    return {kRefused, FormatMessage("Invalid mount method: \"{0}\" ", text)};
  }
  entry = {Common::ConvertFromUtf8(key), Common::ConvertFromUtf8(text)};
  return {};
}

Error ReadSettings(const Json::Value& body, std::vector<RegistryEntry>& entries) {
  const std::vector<std::string> keys = StrictJson::MemberNames(body);
  Error error = CheckConflicts(keys);
  for (auto key = keys.begin(); key != keys.end() && error.IsSuccess(); ++key)
    error = ReadSetting(*key, StrictJson::Member(body, *key), entries.emplace_back());
  return error;
}

}  // namespace

ResponsePtr PatchWebCp(RequestPtr request, const Runtime::ServiceHolder& services) {
  if (ResponsePtr refusal = RefuseOtherInstances(*request, services)) return refusal;

  std::vector<RegistryEntry> entries;
  const Json::Value body = Http::ReadJsonBody(*request, {Json::objectValue});
  if (const Error error = ReadSettings(body, entries); error.IsFailure())
    return Http::MakeErrorResponseWithStatus(Status::kBadRequest, error);

  const Common::String keyPath = GetProductKeyPath(u"Webcp");
  for (const auto& [name, text] : entries) {
    const Error error = Common::Registry::CreateValue(Common::Registry::HKEY_LOCAL_MACHINE,
                                                      keyPath.c_str(), name.c_str(), text);
    if (error.IsFailure()) {
      ZQM_LOG_ERROR("[WebCP] PatchWebCp failed: %s", TextOf(error).c_str());
      return Http::MakeErrorResponseWithStatus(Status::kInternalServerError, error);
    }
  }
  return Http::MakeEmptyResponse(Status::kNoContent);
}

}  // namespace ZqmRestApi
