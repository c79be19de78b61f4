/*
 * Answers which paths a plan would back up and what it excludes. The plan is read from the store
 * and sent to the service, whose answer holds the selected entries and a session. An item tree is
 * opened in that session, disks are replaced by their volumes, and each resulting item is
 * described as a path. The exclusions come straight from the plan's options and need neither the
 * service nor the tree.
 */
#include "rest/plans/plan_sources.h"

#include "async/control/waiting.h"
#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "items/keys/disk_types.h"
#include "items/model/error_item.h"
#include "items/tree/hierarchy_creation.h"
#include "items/tree/virtual_root.h"
#include "protection/commands.h"
#include "protection/records.h"
#include "rest/handler.h"
#include "rest/plans/plan_converter.h"
#include "rest/plans/protection_plan.h"
#include "runtime/facade.h"
#include "runtime/service_holder.h"

namespace ZqmRestApi {
namespace {

namespace Gct = Dori::Gct;
namespace Gxt = Dori::Gxt;
using Dori::Protection::BackupContext;

BackupContext RequestBackupContext(const Por::Unit& plan, const Runtime::ServiceHolder& services) {
  const auto answer = Runtime::InvokeFacade(
      *services.GetFacade(), {.requestType = Dori::Protection::kResolvePlanSourcesRequestId,
                              .argument = plan.GetUnitPtr()});
  return BackupContext(BackupContext::Context(answer->GetUnit(), *services.GetUnitFactory()));
}

// The session has to be the one from the service's answer, since the selected entries are looked
// up in this tree.
std::unique_ptr<Gxt::Hierarchy> CreatePlanHierarchy(const Runtime::ServiceHolder& services,
                                                    const Common::Guid& session) {
  const auto& factory = *services.GetUnitFactory();
  std::unique_ptr<Gxt::Hierarchy> hierarchy;
  Gxt::CreateHierarchy(Gct::MakeVirtualRootPattern(factory), session, *services.GetPostOffice(),
                       factory, hierarchy)
      .ThrowIfFailure();
  return hierarchy;
}

std::vector<std::shared_ptr<Gxt::Item>> CollectChildren(const Gxt::Hierarchy& hierarchy,
                                                        const Gxt::ItemKey& key,
                                                        const Gxt::Context& context) {
  std::vector<std::shared_ptr<Gxt::Item>> children;
  Gxt::ItemCollector collector(children);
  // The collector fills `children` by reference while the listing runs, so the list is complete
  // only after this wait.
  Async::PerformAndWait([&](Async::ActionHandler& handler) {
    return hierarchy.ReportChildren(key, context, collector, handler);
  }).ThrowIfFailure();
  // A listing can succeed and still contain an item that stands for an error, so the items
  // themselves are searched as well.
  Gxt::FindErrorItemInfo(children).ThrowIfFailure();
  return children;
}

// A disk's volumes; any other item itself.
std::vector<Gxt::ItemKey> Expand(const Gxt::Hierarchy& hierarchy,
                                 const Gxt::SelectionEntry& entry) {
  if (entry.Key.GetItemType() != Gct::DiskItemType()) return {entry.Key};

  std::vector<Gxt::ItemKey> volumes;
  for (const auto& child : CollectChildren(hierarchy, entry.Key, entry.Options)) {
    Gxt::ItemKey key = child->GetKey();
    // Children of other types are dropped. A disk without volumes therefore adds nothing to the
    // sources, not even itself.
    if (key.GetItemType() == Gct::VolumeItemType()) volumes.push_back(std::move(key));
  }
  return volumes;
}

}  // namespace

Common::Error ResolvePlanSources(const Por::Unit& plan, const Runtime::ServiceHolder& services,
                                 std::vector<Gct::ItemDescription>& sources) {
  // Declared ahead of the try block because the loop below needs both after `context` is gone.
  std::vector<Gxt::SelectionEntry> includes;
  std::unique_ptr<Gxt::Hierarchy> hierarchy;
  try {
    const BackupContext context = RequestBackupContext(plan, services);
    const Common::Guid session = context.GetSession();
    includes = context.GetIncludes();
    hierarchy = CreatePlanHierarchy(services, session);
  } catch (const Common::Error& error) {
    return error;
  }

  for (const Gxt::SelectionEntry& entry : includes) {
    // The entry's options apply to each of its volumes. If a disk has two volumes and one cannot
    // be described, the disk adds one source and the call still succeeds.
    for (const Gxt::ItemKey& key : Expand(*hierarchy, entry)) {
      Gct::ItemDescription description;
      if (Gct::Describe(*hierarchy, key, entry.Options, *services.GetUnitFactory(), description)
              .IsSuccess()) {
        sources.push_back(std::move(description));
      }
    }
  }
  return Common::SuccessError;
}

ResponsePtr GetBackupPlanSources(RequestPtr request, const Runtime::ServiceHolder& services) {
  const unsigned long long requestId = request->GetId();
  const Logging::LogSection section(requestId);
  const std::string id = GetIdFromPath(*request);
  // Fails unless exactly one plan has this id, so the code below can rely on having a plan.
  const Por::Unit plan = ReadProtectionPlan(id, services);
  ZQM_LOG_INFO("Function: GetBackupPlanSources, resolving sources, planID=%s, requestID=%llu",
               id.c_str(), requestId);

  PorJsonMapper mapper(plan);
  // Only the exclusions are converted, which spares reading the other options of the plan.
  mapper.MapConverted("Options", Conversion(WriteBackupExclusions));
  Json::Value document;
  // Indexing a missing member gives null and does not fail, so a plan without exclusions needs no
  // check here.
  document["exclusions"] = std::move(mapper).GetResult()["options"]["backupOptions"]["exclusions"];

  std::vector<Gct::ItemDescription> sources;
  // Covers the returned failures only. One thrown while a disk's volumes are listed passes through
  // this function to its caller.
  if (const Common::Error error = ResolvePlanSources(plan, services, sources); error.IsFailure()) {
    return Http::MakeErrorResponseWithStatus(Http::Status::kInternalServerError, error);
  }
  // Taking the reference already creates the member, as null. The first append turns it into an
  // array, so it stays null when no item could be described.
  Json::Value& paths = document["sources"];
  for (const auto& [protocol, path] : sources) paths.append(Common::ConvertToUtf8(path));
  return Http::MakeJsonResponse(Http::Status::kOk, document);
}

}  // namespace ZqmRestApi
