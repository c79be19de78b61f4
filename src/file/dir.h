// The views of a directory: i for reading it, o for changing it, rio for both.
//
// A directory's error is not sticky: each operation replaces it with its own outcome. A null result
// always comes with a stored error. What an operation returns does not depend on the directory
// object staying alive, GetFullPath's text excepted.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <utility>
#include <variant>

#include "common/text/string.h"
#include "file/dir_iterator.h"
#include "file/file.h"

namespace File {

class i_dir;

// An argument that names an entry in any of three ways. Owns nothing.
struct entry_ref {
  template <std::convertible_to<Common::StringView> Text>
  entry_ref(const Text& name) : value(Common::StringView(name)) {}
  entry_ref(const dir_iterator& iterator) : value(&iterator) {}
  entry_ref(const file_identifier& identifier) : value(&identifier) {}

  std::variant<Common::StringView, const dir_iterator*, const file_identifier*> value;
};

struct access_rights {
  std::uint32_t permissions = 0;  // The POSIX bits.
};

struct drive_size {
  std::uint64_t total = 0;
  std::uint64_t free = 0;
  std::uint64_t available = 0;  // To an unprivileged user.
};

enum class DirRelation { Same = 0, Below = 1, Unrelated = 2 };

enum class SpecialDir { VarLib = 143, Home = 144, UserData = 145, Temp = 149, VarLog = 156 };

class notification_callback {
 public:
  virtual ~notification_callback() = default;
  // Runs on the notification thread and must not throw. `dir` stands for the watched directory
  // during the call; dir.ResumeNotification() asks for the next change.
  virtual void OnChange(i_dir& dir) = 0;
};

// A file opened without `manualLock` is locked whole while it is open, shared for reading and
// exclusively for writing; the open fails with kAccessDenied when another process is in the way.
// With `manualLock` the caller locks ranges itself.
//
// Each view hands out its own kind of directory. Smart pointers are not covariant, so the public
// operations that do so wrap protected ones which return an owning plain pointer.
class i_dir : public virtual file_object {
 public:
  using iterator = dir_iterator;

  virtual std::unique_ptr<ri_file> OpenRead(const entry_ref& entry, bool manualLock) = 0;

  // The directory need not exist.
  std::unique_ptr<i_dir> OpenDir(const entry_ref& entry) { return Own(NewDir(entry)); }
  // Opens the directory part of `name` and leaves the last element in it.
  std::unique_ptr<i_dir> OpenParentDir(Common::StringView& name) { return Own(NewParentDir(name)); }
  std::unique_ptr<i_dir> OpenSpecialDir(SpecialDir id) { return Own(NewSpecialDir(id)); }
  virtual std::unique_ptr<i_dir> Duplicate() { return nullptr; }

  // Over all entries but "." and "..", over one entry, and over the directory itself.
  virtual std::unique_ptr<iterator> GetIterator() = 0;
  virtual std::unique_ptr<iterator> GetIterator(Common::StringView name) = 0;
  virtual std::unique_ptr<iterator> GetIterator(const file_identifier* identifier) = 0;
  virtual std::unique_ptr<iterator> GetSelfIterator() = 0;

  // Ends with a separator. Lives as long as this object; null when there is no path.
  virtual const char16_t* GetFullPath() { return nullptr; }
  // Where `other` lies, seen from this directory.
  virtual DirRelation CompareDirs(const i_dir& other) const = 0;
  // Negative, 0 or positive.
  virtual int CompareIdentifiers(const file_identifier* a, const file_identifier* b) const = 0;
  virtual std::uint32_t GetDirFlags() const { return 0x89; }
  virtual int GetDirMode() const { return 0; }
  virtual drive_size GetDriveSize();
  virtual Common::String GetVolumeLabel();
  virtual bool IsSeparator(char16_t c) const { return c == u'/' || c == u'\\'; }
  virtual char16_t GetSeparator() const { return u'\\'; }
  void IOCTL(control_request& request) override;

  // Reports the next change of the directory, once. Null ends the watch; a call that has begun
  // still completes.
  virtual void EnableNotification(std::shared_ptr<notification_callback> callback);
  virtual void ResumeNotification() {}

  // The directory and the identifier that an entry really stands for. The default resolves nothing.
  virtual std::pair<std::unique_ptr<i_dir>, std::unique_ptr<file_identifier>> ResolveSymLinks(
      const file_identifier* identifier);

 protected:
  template <typename Object>
  static std::unique_ptr<Object> Own(Object* object) {
    return std::unique_ptr<Object>(object);
  }

  virtual i_dir* NewDir(const entry_ref& entry) = 0;
  virtual i_dir* NewParentDir(Common::StringView& name) = 0;
  virtual i_dir* NewSpecialDir(SpecialDir id);
};

class si_dir : public i_dir {};
class ri_dir : public si_dir {};

// A null `access` gives the default permissions. What is not pure stores kNotSupported.
class o_dir : public virtual file_object {
 public:
  // The file must exist.
  virtual std::unique_ptr<ro_file> OpenWrite(const entry_ref& entry, bool manualLock) = 0;
  // Creates the file or empties it.
  std::unique_ptr<ro_file> Create(Common::StringView name, bool manualLock,
                                  const access_rights* access) {
    return std::unique_ptr<ro_file>(NewFile(name, manualLock, access));
  }
  std::unique_ptr<o_dir> OpenDir(const entry_ref& entry) {
    return std::unique_ptr<o_dir>(NewDir(entry));
  }
  std::unique_ptr<o_dir> OpenParentDir(Common::StringView& name) {
    return std::unique_ptr<o_dir>(NewParentDir(name));
  }

  virtual void Remove(Common::StringView name) = 0;
  // Replaces an entry of the new name in one step.
  virtual void Rename(Common::StringView oldName, Common::StringView newName) = 0;
  virtual void CreateDir(Common::StringView name, const access_rights* access) = 0;
  virtual void RemoveDir(Common::StringView name) = 0;
  virtual void CreateHardLink(Common::StringView name, Common::StringView targetName);
  // The target is stored as it is written.
  virtual void CreateSymLink(Common::StringView name, Common::StringView target);
  virtual void CreateDeviceNode(Common::StringView name, EntryType type, std::uint32_t permissions,
                                std::uint32_t deviceMajor, std::uint32_t deviceMinor);
  virtual void SetAccessRights(Common::StringView name, const access_rights* access);
  virtual void SetDOSAttributes(Common::StringView name, std::uint32_t attributes);
  // These two do not follow a symbolic link.
  virtual void SetUnixPermissions(Common::StringView name, std::uint32_t mode);
  virtual void SetUnixOwner(Common::StringView name, std::uint32_t user, std::uint32_t group);
  void IOCTL(control_request& request) override;

 protected:
  virtual ro_file* NewFile(Common::StringView name, bool manualLock,
                           const access_rights* access) = 0;
  virtual o_dir* NewDir(const entry_ref& entry) = 0;
  virtual o_dir* NewParentDir(Common::StringView& name) = 0;
};

class ro_dir : public o_dir {};

class rio_dir : public ri_dir, public ro_dir {
 public:
  // The file must exist.
  virtual std::unique_ptr<rio_file> OpenReadWrite(const entry_ref& entry, bool manualLock) = 0;
  std::unique_ptr<rio_file> Create(Common::StringView name, bool manualLock,
                                   const access_rights* access) {
    return Own(NewFile(name, manualLock, access));
  }
  // Create that keeps the contents of an existing file.
  virtual std::unique_ptr<rio_file> OpenOrCreate(Common::StringView name, bool manualLock,
                                                 const access_rights* access) = 0;
  // Whether the name still leads to that open file: it may have been replaced or removed while the
  // caller waited for a lock. False with a stored error when that cannot be told.
  virtual bool IsFileAt(Common::StringView name, const file_object& file) = 0;

  std::unique_ptr<rio_dir> OpenDir(const entry_ref& entry) { return Own(NewDir(entry)); }
  std::unique_ptr<rio_dir> OpenParentDir(Common::StringView& name) {
    return Own(NewParentDir(name));
  }
  std::unique_ptr<rio_dir> OpenSpecialDir(SpecialDir id) { return Own(NewSpecialDir(id)); }
  std::unique_ptr<i_dir> Duplicate() override { return OpenDir(u"."); }
  void IOCTL(control_request& request) override { i_dir::IOCTL(request); }

 protected:
  rio_file* NewFile(Common::StringView name, bool manualLock,
                    const access_rights* access) override = 0;
  rio_dir* NewDir(const entry_ref& entry) override = 0;
  rio_dir* NewParentDir(Common::StringView& name) override = 0;
  rio_dir* NewSpecialDir(SpecialDir id) override;
};

// Creates the directory and its missing ancestors, each with `access`. Success when it exists
// afterwards. Directories created before a failure stay.
Common::Error CreateDirectoryChain(rio_dir& dir, const access_rights* access);

}  // namespace File
