#include "plugin/routes.h"

#include <map>
#include <span>
#include <vector>

#include "agent/host_settings.h"
#include "agent/ostrel_client.h"
#include "http/access/link_constraints.h"
#include "http/access/scopes.h"
#include "http/register_handler.h"
#include "plugin/ostrel_validator.h"
#include "rest/activities/activities.h"
#include "rest/activities/cancel.h"
#include "rest/dwip/dwip.h"
#include "rest/file_system/file_system.h"
#include "rest/information/about.h"
#include "rest/local_encryption/local_encryption.h"
#include "rest/management/default_plan.h"
#include "rest/management/links.h"
#include "rest/mounts/mounted_archives.h"
#include "rest/plans/deployment.h"
#include "rest/plans/plan_operations.h"
#include "rest/plans/plan_sources.h"
#include "rest/plans/protection_plan.h"
#include "rest/plans/protection_plan_state.h"
#include "rest/recovery_points/recovery_points.h"
#include "rest/registration/registration.h"
#include "rest/resources/disks.h"
#include "rest/resources/instance.h"
#include "rest/scheduler/scheduler.h"
#include "rest/standby/standby.h"
#include "rest/tenant_settings/enhanced_security.h"
#include "rest/webcp/webcp.h"

namespace ZqmRestApi {
namespace {

enum class Access { NoToken, Read, Write, Admin };

// The agent runs either on its own or beside an agent core, which calls the hooks.
enum class Mode { Any, Serverless, WithAgentCore };

struct Route {
  Http::Method method;
  const char* expression;
  Access access;
  Http::HandlerFunction* handler;
  Mode mode = Mode::Any;
  Http::Callers callers = Http::Callers::LocalOnly;
};

using enum Access;
using enum Http::Method;
using enum Mode;

constexpr auto kAnyPeer = Http::Callers::Any;

// In the order of registration, which decides between expressions that overlap. Callers rely on
// the expressions as they are, the odd ones included.
// clang-format off
constexpr Route kRoutes[] = {
    {Get,    "/api/zqm/account",                                Read,  GetAccount},
    {Get,    "/api/zqm/activities/current",                     Read,  GetCurrentActivities},
    {Get,    "/api/zqm/activities/last_finished",               Read,  GetLastFinishedActivity},
    {Post,   "/api/zqm/activity_operations/cancel$",            Write, CancelActivity},
    {Post,   "/api/zqm/activity_operations/cancel_backups",     Write, CancelBackups},
    {Get,    "/api/zqm/activities/([^/]*)$",                    Read,  GetActivityById},
    {Get,    "/api/zqm/resources$",                             Read,  GetResources},
    {Get,    "/api/zqm/resources/disks$",                       Read,  GetDisks},
    {Get,    "/api/zqm/resources/([^/]*)/recoverypoints$",      Read,  GetRecoveryPoints},
    {Get,    "/api/zqm/links/login_page",                       Read,  GetLoginPageLink},
    {Get,    "/api/zqm/links/registration_server",              Read,  GetRegistrationServerLink},
    {Get,    "/api/zqm/scheduler/state",                        Read,  GetSchedulerState},
    {Post,   "/api/zqm/scheduler_operations/suspend/?$",        Write, SchedulerSuspend},
    {Post,   "/api/zqm/apply_default_backup_plan$",             Write, ApplyDefaultBackupPlan},

    {Get,    "/api/zqm/registration/?$", NoToken, GetRegistrationStatus, Serverless},
    {Post,   "/api/zqm/registration/?$", NoToken, Register,              Serverless},
    {Delete, "/api/zqm/registration/?$", NoToken, Unregister,            Serverless},
    {Get,    "/registration/pre$",       Read,    PreRegisterHook,       WithAgentCore, kAnyPeer},
    {Post,   "/registration/post$",      Write,   PostRegisterHook,      WithAgentCore, kAnyPeer},
    {Get,    "/unregistration/pre$",     Read,    PreUnregisterHook,     WithAgentCore, kAnyPeer},
    {Post,   "/unregistration/post$",    Write,   PostUnregisterHook,    WithAgentCore, kAnyPeer},

    {Get,    "/api/zqm/information$",                           Read,  GetAboutInformation},
    {Get,    "/api/zqm/information/product_id$",                Read,  GetProductId},
    {Get,    "/api/zqm/backup/plans/([^/]*)/resolved_sources$", Read,  GetBackupPlanSources},
    {Get,    "/api/zqm/backup/plans/([^/]*)$",                  Read,  GetBackupPlan},
    {Delete, "/api/zqm/backup/plans/([^/]*)$",                  Write, DeleteBackupPlan},
    {Get,    "/api/zqm/backup/plans$",                          Read,  GetBackupPlanList},
    {Post,   "/api/zqm/backup/plan_operations/run$",            Write, RunBackupPlan},
    {Post,   "/api/zqm/backup/plan_operations/stop$",           Write, StopBackupPlan},
    {Get,    "/api/zqm/backup/statuses$",                       Read,  GetProtectionPlanStatuses},
    {Post,   "/api/zqm/mounted_archives/$",                     Write, MountArchive},
    {Delete, "/api/zqm/mounted_archives/([^/]*)$",              Write, UnmountArchive},
    {Get,    "/api/zqm/mounted_archives$",                      Read,  GetMountedArchivesInfo},
    {Get,    "/api/zqm/file_system?$",                          Read,  GetFileSystemItems},
    {Get,    "/api/zqm/local_encryption$",                      Read,  GetIsEncryptionPasswordSet},
    {Post,   "/api/zqm/local_encryption$",                      Write, SetEncryptionPassword},
    {Delete, "/api/zqm/local_encryption$",                      Write, DeleteEncryptionPassword},
    {Post,   "/api/zqm/local_encryption/validate_password$",    Write, ValidateEncryptionPassword},
    {Get,    "/api/zqm/tenant_settings/enhanced_security$",     Read,  IsEnhancedSecurityEnabled},
    {Delete, "/api/zqm/dwip$",                                  Write, DeactivateDwip},
    {Put,    "/api/zqm/policy/v1/deployment$",                  Write, PutDeployment},
    {Put,    "/api/zqm/state/standby",                          Write, ChangeStandbyState},
    {Patch,  "/api/zqm/webcp$",                                 Admin, PatchWebCp},
};
// clang-format on

std::map<Access, std::shared_ptr<Http::LinkConstraints>> MakeAccessSets(
    OstrelClient::Client* agentCore) {
  const auto anyOf = [agentCore](std::span<const Http::ScopeEntry> scopes) {
    return Http::MakeLinkConstraints(Http::MakeOstrelValidator(agentCore),
                                     std::vector(scopes.begin(), scopes.end()));
  };
  return {
      {Read, anyOf(Http::kReadScopes)},
      {Write, anyOf(Http::kWriteScopes)},
      {Admin, anyOf(Http::kAdministrationScopes)},
  };
}

}  // namespace

void RegisterRoutes(Http::Server::HandlerRegistry& registry,
                    const Runtime::ServiceHolder& services) {
  const auto accessSets = MakeAccessSets(&OstrelClient::GetClient(services));
  const Mode mode = AgentRestApi::IsServerless() ? Serverless : WithAgentCore;
  for (const Route& route : kRoutes) {
    if (route.mode != Mode::Any && route.mode != mode) continue;
    const Http::Server::RegexPath path{route.expression, route.method};
    if (route.access == NoToken) {
      Http::Register(registry, services, path, route.handler, route.callers);
    } else {
      Http::Register(registry, services, path, route.handler, accessSets.at(route.access),
                     route.callers);
    }
  }
}

void StopRoutes() { StopCancelRetry(); }

}  // namespace ZqmRestApi
