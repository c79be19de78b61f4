#pragma once

#include "common/thread/lock.h"
#include "host/state/settings.h"
#include "host/store/object_store.h"
#include "rest/mounts/managers.h"

namespace Host {

// The three managers behind a mount. An archive is known by its slices in the store. Mounting only
// takes a drive letter, from F on, which is also the mount point's id and is kept across restarts.
// Thread-safe: reads go to the store and the settings, and the letters in use change under a lock.
class SimulatedMounts final : public ArchiveManagement::ArchiveManagerInternal,
                              public DiskManagement::DiskManager,
                              public MountManagement::MountManager {
 public:
  SimulatedMounts(const ObjectStore& store, Settings& settings)
      : store_(store), settings_(settings) {}

  Common::Error GetSlices(const std::vector<Common::String>& archiveUris,
                          const Common::String& archivePassword,
                          const AccessManagement::Logon& logon, bool& flag,
                          std::vector<ArchiveManagement::Slice>& slices) override;

  Common::Error GetComputer(std::shared_ptr<DiskManagement::Computer>& computer,
                            const DiskManagement::ComputerAddress& address) override;
  Common::Error Analyze(const DiskManagement::Computer& computer,
                        const DiskManagement::AnalysisOptions& options,
                        DiskManagement::DiskAnalysis& analysis) override;

  Common::Error Mount(const MountManagement::MountRequest& request) override;
  Common::Error Unmount(const std::vector<Common::String>& mountPointIds) override;
  Common::Error GetMountPoints(std::vector<MountManagement::MountPointRecord>& out) override;

 private:
  Common::String GetLettersInUse() const;
  // Under the lock, so that no two changes of the letters interleave.
  Common::Error SetLettersInUse(const Common::String& letters) ZQM_REQUIRES(changeMutex_);

  const ObjectStore& store_;
  Settings& settings_;
  Common::PlainMutex changeMutex_;
};

}  // namespace Host
