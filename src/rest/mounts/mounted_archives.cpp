#include "rest/mounts/mounted_archives.h"

#include "common/diagnostics/log.h"
#include "common/diagnostics/trace.h"
#include "common/guid.h"
#include "common/text/utf8.h"
#include "common/text/wide_forms.h"
#include "json/strict.h"
#include "location/archive_uri.h"
#include "rest/errors.h"
#include "rest/handler.h"
#include "rest/messages.h"
#include "rest/mounts/managers.h"

namespace ZqmRestApi {
namespace {

using Common::Error;
using Common::String;
using Runtime::ComponentId;

MountManagement::MountManager& GetMountManager(const Runtime::ServiceHolder& services) {
  return *services.GetComponent<MountManagement::MountManager>(ComponentId::MountManager);
}

[[noreturn]] void TraceAndThrow(const Error& error) {
  Common::Trace(Common::kLogError, error);
  throw error;
}

String FindSlice(const String& archiveUri, const String& archivePassword,
                 const AccessManagement::Logon& logon, const Runtime::ServiceHolder& services) {
  auto* const archives =
      services.GetComponent<ArchiveManagement::ArchiveManagerInternal>(ComponentId::ArchiveManager);
  ZQM_LOG_VERBOSE("Getting source slices");
  bool unused = false;
  std::vector<ArchiveManagement::Slice> slices;
  archives->GetSlices({archiveUri}, archivePassword, logon, unused, slices).ThrowIfFailure();
  if (slices.empty()) throw Error(kNoSlices, NoSlicesKey);
  return slices.front().id;
}

char FindFreeLetter(const Runtime::ServiceHolder& services) {
  auto* const disks = services.GetComponent<DiskManagement::DiskManager>(ComponentId::DiskManager);
  ZQM_LOG_VERBOSE("Getting local computer");
  std::shared_ptr<DiskManagement::Computer> computer;
  disks->GetComputer(computer, {}).ThrowIfFailure();
  if (!computer || !computer->layout) throw Error(kNoDiskLayout, NoDiskLayoutKey);

  ZQM_LOG_VERBOSE("Analyzing");
  DiskManagement::DiskAnalysis analysis;
  const Error failure = disks->Analyze(*computer, {}, analysis);
  if (analysis.freeLetters.empty()) throw Error(kNoFreeLetter, NoFreeLetterKey).WithReason(failure);
  return static_cast<char>(*analysis.freeLetters.begin());
}

// Returns the letter.
std::string PerformMount(const String& archiveUri, const String& itemId,
                         const String& archivePassword, const AccessManagement::Logon& logon,
                         bool readOnly, const Runtime::ServiceHolder& services) {
  const String slice = FindSlice(archiveUri, archivePassword, logon, services);
  std::string letter(1, FindFreeLetter(services));
  MountManagement::MountManager& mounts = GetMountManager(services);
  ZQM_LOG_VERBOSE("Perform mounting");
  mounts
      .Mount({
          .slice = slice,
          .logon = logon,
          .archivePassword = archivePassword,
          .items = {{.letter = Common::WidenToString(letter),
                     .writable = !readOnly,
                     .itemId = itemId}},
      })
      .ThrowIfFailure();
  return letter;
}

}  // namespace

ResponsePtr MountArchive(RequestPtr request, const Runtime::ServiceHolder& services) {
  const Json::Value body = Http::ReadJsonBody(*request, {Json::objectValue});
  const auto text = [&](const char* name) {
    return Common::ConvertFromUtf8(StrictJson::AsString(body[name]));
  };
  const String archivePath = text("archivePath");
  const String backupId = text("backupId");
  const String itemId = text("strid");
  const String archivePassword = text("archivePassword");
  const AccessManagement::Logon logon{text("username"), text("password")};
  const bool readOnly = body["readOnly"].isNull() || StrictJson::AsBool(body["readOnly"]);

  const String archiveName = LocationManagement::GetArchiveName(archivePath);
  const String anyArchiveId = Common::GuidToWideString({});
  const String archiveUri =
      LocationManagement::MakeArchiveUri(archivePath, anyArchiveId, backupId, archiveName);

  Json::Value answer;
  try {
    answer["mountedLetter"] =
        PerformMount(archiveUri, itemId, archivePassword, logon, readOnly, services);
  } catch (const Error& cause) {
    TraceAndThrow(Error(kMountFailed, MountFailedKey).WithReason(cause));
  }
  return Http::MakeJsonResponse(Http::Status::kOk, answer);
}

ResponsePtr UnmountArchive(RequestPtr request, const Runtime::ServiceHolder& services) {
  const String id = Common::ConvertFromUtf8(GetIdFromPath(*request));
  if (const Error cause = GetMountManager(services).Unmount({id}); cause.IsFailure())
    TraceAndThrow(Error(kUnmountFailed, UnmountFailedKey).WithReason(cause));
  return MakeSuccessResponse();
}

ResponsePtr GetMountedArchivesInfo(RequestPtr, const Runtime::ServiceHolder& services) {
  std::vector<MountManagement::MountPointRecord> mountPoints;
  if (const Error cause = GetMountManager(services).GetMountPoints(mountPoints); cause.IsFailure())
    TraceAndThrow(Error(kMountsNotListed, "Failed to list mounted archives.").WithReason(cause));

  Json::Value answer;
  Json::Value& ids = answer["mount_points"] = Json::arrayValue;
  for (const auto& mountPoint : mountPoints) ids.append(Common::ConvertToUtf8(mountPoint.id));
  return Http::MakeJsonResponse(Http::Status::kOk, answer);
}

}  // namespace ZqmRestApi
