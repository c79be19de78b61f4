#include "host/components/standby_check.h"

#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "host/components/setting_keys.h"

namespace Host {

StandbyModeManagement::StandbyModeIssues StandbyCheck::GetStandbyModeIssues() {
  const std::string setting = settings_.Get(kStandbyIssuesSetting).value_or("");
  StandbyModeManagement::StandbyModeIssues issues;
  for (const std::string_view issue : Common::Split(setting, ';')) {
    if (!issue.empty()) issues.push_back(Common::ToUtf16String(issue));
  }
  return issues;
}

}  // namespace Host
