#pragma once

#include <memory>
#include <optional>
#include <string>

#include "file/dir.h"

namespace File {

class notification;
struct DeviceRequest;
struct FileSystemTypeRequest;
struct SetEntryTimesRequest;

// A path with operations. It holds nothing open, and the directory need not exist.
//
// A name may be a path: it is joined to this one as text, so "/x" replaces it and ".." drops its
// last element. The empty name means the directory itself. A name that has no form in the file
// system fails without a system call.
//
// A file, directory or device node that it makes has the mode asked for less the umask, and no
// ACL, whatever the default ACL of the directory that it lies in would pass on.
class posix_dir : public rio_dir {
 public:
  class stat_iterator;
  class iterator;
  class self_iterator;

  // The path is kept as it is.
  explicit posix_dir(std::string path) : path_(std::move(path)) {}
  // Shares the watch of another object for the same directory.
  posix_dir(std::string path, std::shared_ptr<notification> watch)
      : path_(std::move(path)), watch_(std::move(watch)) {}

  // posix_dir.cpp
  const char16_t* GetFullPath() override;
  // Compares the paths as text.
  DirRelation CompareDirs(const i_dir& other) const override;
  std::uint32_t GetDirFlags() const override { return 0x83; }
  int GetDirMode() const override { return 1; }
  drive_size GetDriveSize() override;
  bool IsSeparator(char16_t c) const override { return c == u'/'; }
  char16_t GetSeparator() const override { return u'/'; }

  // dir_open.cpp
  std::unique_ptr<ri_file> OpenRead(const entry_ref& entry, bool manualLock) override;
  std::unique_ptr<ro_file> OpenWrite(const entry_ref& entry, bool manualLock) override;
  std::unique_ptr<rio_file> OpenReadWrite(const entry_ref& entry, bool manualLock) override;
  std::unique_ptr<rio_file> OpenOrCreate(Common::StringView name, bool manualLock,
                                         const access_rights* access) override;
  bool IsFileAt(Common::StringView name, const file_object& file) override;

  // dir_entries.cpp
  void Remove(Common::StringView name) override;
  void Rename(Common::StringView oldName, Common::StringView newName) override;
  void CreateDir(Common::StringView name, const access_rights* access) override;
  void RemoveDir(Common::StringView name) override;
  void CreateHardLink(Common::StringView name, Common::StringView targetName) override;
  void CreateSymLink(Common::StringView name, Common::StringView target) override;
  void CreateDeviceNode(Common::StringView name, EntryType type, std::uint32_t permissions,
                        std::uint32_t deviceMajor, std::uint32_t deviceMinor) override;
  void SetAccessRights(Common::StringView name, const access_rights* access) override;
  void SetUnixPermissions(Common::StringView name, std::uint32_t mode) override;
  void SetUnixOwner(Common::StringView name, std::uint32_t user, std::uint32_t group) override;

  // iterators.cpp
  std::unique_ptr<dir_iterator> GetIterator() override;
  std::unique_ptr<dir_iterator> GetIterator(Common::StringView name) override;
  std::unique_ptr<dir_iterator> GetIterator(const file_identifier* identifier) override;
  std::unique_ptr<dir_iterator> GetSelfIterator() override;
  int CompareIdentifiers(const file_identifier* a, const file_identifier* b) const override;

  // dir_control.cpp
  void IOCTL(control_request& request) override;

  // notification.cpp. One thread polls the modification times of all watched directories, each
  // about once a second. What it finds at its first look is no change.
  void EnableNotification(std::shared_ptr<notification_callback> callback) override;
  void ResumeNotification() override;

 protected:
  rio_file* NewFile(Common::StringView name, bool manualLock, const access_rights* access) override;
  rio_dir* NewDir(const entry_ref& entry) override;
  rio_dir* NewParentDir(Common::StringView& name) override;
  rio_dir* NewSpecialDir(SpecialDir id) override;

 private:
  // The entry's path, storing success; or nothing, storing `failure`.
  std::optional<std::string> GetPath(const entry_ref& entry, Common::ErrorCode failure,
                                     Common::LineTag where = Common::LineTag::Here());
  // GetPath for a change that would go through a symbolic link, which it refuses.
  std::optional<std::string> GetPathUnlessLink(Common::StringView name,
                                               Common::LineTag where = Common::LineTag::Here());
  // The path, ready for a name to be appended.
  std::string GetPrefix() const;

  std::unique_ptr<rio_file> Open(const std::string& path, int flags, bool manualLock,
                                 std::uint32_t mode);
  std::unique_ptr<rio_file> OpenExisting(const entry_ref& entry, int flags, bool manualLock);
  std::unique_ptr<rio_file> OpenCreating(Common::StringView name, int flags, bool manualLock,
                                         const access_rights* access);
  std::unique_ptr<dir_iterator> MakeEntryIterator(std::string path);
  void SetEntryTimes(const SetEntryTimesRequest& request);
  void GetFileSystemType(FileSystemTypeRequest& request);
  void GetDevice(DeviceRequest& request);

  const std::string path_;
  Common::String fullPath_;  // Empty until it is asked for.
  std::shared_ptr<notification> watch_;
};

// The process's working directory as it was at the first call. OpenDir leads from it anywhere.
std::unique_ptr<rio_dir> OpenCurrentDirectory();

}  // namespace File
