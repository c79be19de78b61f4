// The three components of the service that a mount takes. All are thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "common/credentials.h"
#include "common/error/error.h"

namespace AccessManagement {

// For the location of an archive.
using Logon = Common::Credentials;

}  // namespace AccessManagement

namespace ArchiveManagement {

struct Slice {
  Common::String id;
};

// ComponentId::ArchiveManager.
class ArchiveManagerInternal {
 public:
  virtual ~ArchiveManagerInternal() = default;

  // The slices of the backups that the URIs name. `flag` is the service's own.
  virtual Common::Error GetSlices(const std::vector<Common::String>& archiveUris,
                                  const Common::String& archivePassword,
                                  const AccessManagement::Logon& logon, bool& flag,
                                  std::vector<Slice>& slices) = 0;
};

}  // namespace ArchiveManagement

namespace DiskManagement {

// The default names the local computer.
struct ComputerAddress {
  std::uint32_t kind = 0;
  std::array<Common::String, 4> texts;
};

// Only the service looks inside.
class DiskLayout {
 public:
  virtual ~DiskLayout() = default;
};

struct Computer {
  std::shared_ptr<DiskLayout> layout;  // Null when its disks could not be read.
};

struct AnalysisOptions {};

struct DiskAnalysis {
  std::set<unsigned char> freeLetters;
};

// ComponentId::DiskManager.
class DiskManager {
 public:
  virtual ~DiskManager() = default;

  virtual Common::Error GetComputer(std::shared_ptr<Computer>& computer,
                                    const ComputerAddress& address) = 0;
  // May fail and still fill in what it has found.
  virtual Common::Error Analyze(const Computer& computer, const AnalysisOptions& options,
                                DiskAnalysis& analysis) = 0;
};

}  // namespace DiskManagement

namespace MountManagement {

// The members with a default are the service's own; the plug-in never sets them.
struct MountItem {
  std::uint32_t kind = 0;
  Common::String letter;
  bool writable;
  std::uint32_t flags = 1;
  Common::String itemId;  // What to mount of the backup.
};

struct MountRequest {
  Common::String slice;
  AccessManagement::Logon logon;
  Common::String archivePassword;
  std::uint32_t flags = 0;
  std::vector<MountItem> items;
};

struct MountPointRecord {
  Common::String id;
};

// ComponentId::MountManager.
class MountManager {
 public:
  virtual ~MountManager() = default;

  virtual Common::Error Mount(const MountRequest& request) = 0;
  virtual Common::Error Unmount(const std::vector<Common::String>& mountPointIds) = 0;
  virtual Common::Error GetMountPoints(std::vector<MountPointRecord>& mountPoints) = 0;
};

}  // namespace MountManagement
