#include "host/components/simulated_mounts.h"

#include "common/thread/lock.h"
#include "host/components/setting_keys.h"
#include "host/errors.h"
#include "http/errors.h"
#include "location/archive_uri.h"
#include "por/handle/data_accessor.h"
#include "por/query/constraints.h"

namespace Host {

using Common::Error;
using Common::String;

Error SimulatedMounts::GetSlices(const std::vector<String>& archiveUris, const String&,
                                 const AccessManagement::Logon&, bool&,
                                 std::vector<ArchiveManagement::Slice>& slices) {
  return ErrorOf([&] {
    for (const String& uri : archiveUris) {
      const String archiveName = LocationManagement::GetLocatorArchiveName(uri);
      Por::Unit inLocation;
      inLocation.Apply(Por::Is(u"DMS::Cache::Slice"));
      inLocation.Get(".Attributes.Location.ID")
          .SetString(LocationManagement::GetStorageUriAndHelper(uri).StorageUri);
      for (const Object& slice : store_.FindAll(inLocation.GetUnit())) {
        const auto id = Por::ConstDataAccessor(slice)["ID"].Get<String>();
        if (LocationManagement::GetArchiveName(id) == archiveName) slices.push_back({id});
      }
    }
  });
}

Error SimulatedMounts::GetComputer(std::shared_ptr<DiskManagement::Computer>& computer,
                                   const DiskManagement::ComputerAddress&) {
  computer = std::make_shared<DiskManagement::Computer>();
  computer->layout = std::make_shared<DiskManagement::DiskLayout>();
  return {};
}

Error SimulatedMounts::Analyze(const DiskManagement::Computer&,
                               const DiskManagement::AnalysisOptions&,
                               DiskManagement::DiskAnalysis& analysis) {
  const String inUse = GetLettersInUse();
  for (unsigned char letter = 'F'; letter <= 'Z'; ++letter) {
    if (inUse.find(letter) == String::npos) analysis.freeLetters.insert(letter);
  }
  return {};
}

Error SimulatedMounts::Mount(const MountManagement::MountRequest& request) {
  const Common::ScopedLock lock(changeMutex_);
  String letters = GetLettersInUse();
  for (const MountManagement::MountItem& item : request.items) {
    if (letters.find(item.letter) != String::npos)
      return {Http::kConflict, u"The drive letter " + item.letter + u" is in use."};
    letters += item.letter;
  }
  return SetLettersInUse(letters);
}

Error SimulatedMounts::Unmount(const std::vector<String>& mountPointIds) {
  const Common::ScopedLock lock(changeMutex_);
  String letters = GetLettersInUse();
  for (const String& id : mountPointIds) {
    if (id.size() != 1 || std::erase(letters, id.front()) == 0)
      return {Http::kNotFound, u"Nothing is mounted as '" + id + u"'."};
  }
  return SetLettersInUse(letters);
}

Error SimulatedMounts::GetMountPoints(std::vector<MountManagement::MountPointRecord>& out) {
  for (const char16_t letter : GetLettersInUse()) out.push_back({String(1, letter)});
  return {};
}

String SimulatedMounts::GetLettersInUse() const {
  return Common::ToUtf16String(settings_.Get(kMountedLettersSetting).value_or(""));
}

Error SimulatedMounts::SetLettersInUse(const String& letters) {
  return ErrorOf([&] { settings_.Set(kMountedLettersSetting, Common::ConvertToUtf8(letters)); });
}

}  // namespace Host
