#include "rest/standby/standby.h"

#include <cinttypes>

#include "common/diagnostics/log.h"
#include "common/text/utf8.h"
#include "json/strict.h"
#include "rest/handler.h"
#include "rest/standby/standby_addon.h"
#include "runtime/addon_browser.h"
#include "runtime/task_engine.h"

namespace ZqmRestApi {
namespace {

using StandbyModeManagement::StandbyModeAddon;
using StandbyModeManagement::StandbyModeIssues;

class StandbyModeEnteringHandler final : public Core::AddonHandler<StandbyModeAddon> {
 public:
  explicit StandbyModeEnteringHandler(const Runtime::ServiceHolder& services)
      : services_(services) {}

  void Handle(StandbyModeAddon& addon) override {
    addon.EnterStandbyMode(services_);
    for (Common::String& issue : addon.GetStandbyModeIssues()) issues_.push_back(std::move(issue));
  }

  const StandbyModeIssues& GetIssues() const { return issues_; }

 private:
  const Runtime::ServiceHolder services_;
  StandbyModeIssues issues_;
};

void ReportSandbyModeIssues(std::uint64_t requestId, const StandbyModeIssues& issues) {
  if (issues.empty()) {
    ZQM_LOG_INFO("Function: ChangeStandbyState, requestID=%" PRIu64
                 ", there were no issues found when changing the standby mode.",
                 requestId);
    return;
  }
  std::string text;
  for (const Common::String& issue : issues) text += Common::ConvertToUtf8(issue);
  ZQM_LOG_WARNING("Function: ChangeStandbyState, requestID=%" PRIu64
                  ", the following issues were found when changing the standby mode:\n%s",
                  requestId, text.c_str());
}

// Add-ons that have entered standby stay there, whatever the others report.
bool EnterStandby(std::uint64_t requestId, const Runtime::ServiceHolder& services) {
  const Core::AddonBrowser browser;
  StandbyModeEnteringHandler handler(services);
  Core::AddonTypeFilter<StandbyModeAddon> filter(handler);
  if (Core::AddonsLoader* const loader = browser.GetLoader()) loader->ForEachAddon(filter);
  ReportSandbyModeIssues(requestId, handler.GetIssues());
  return handler.GetIssues().empty();
}

void LogState(std::uint64_t requestId, const char* which, bool standby) {
  ZQM_LOG_INFO("Function: ChangeStandbyState, requestID=%" PRIu64 ", %s standby state=%s",
               requestId, which, standby ? "true" : "false");
}

}  // namespace

ResponsePtr ChangeStandbyState(RequestPtr request, const Runtime::ServiceHolder& services) {
  const std::uint64_t requestId = request->GetId();
  ZQM_LOG_INFO("Enter Function: ChangeStandbyState, requestID=%" PRIu64, requestId);
  const bool requested =
      StrictJson::AsBool(Http::ReadJsonBody(*request, {Json::objectValue})["standby"]);
  LogState(requestId, "requested", requested);

  const bool standby = requested && EnterStandby(requestId, services);
  LogState(requestId, "result", standby);
  services.GetBrain()->SetStandbyMode(standby);

  Json::Value answer;
  answer["standby"] = standby;
  return Http::MakeJsonResponse(Http::Status::kOk, answer);
}

}  // namespace ZqmRestApi
