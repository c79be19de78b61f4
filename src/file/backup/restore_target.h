#pragma once

#include <memory>
#include <optional>

#include "file/backup/stream_format.h"
#include "file/dir.h"

namespace File::RestoreHelpers {

// The entry that is being restored. Its stored error is the restore's first failure; destroyed with
// one, it removes what it has created, a directory excepted.
// Like every file_object, used by one thread at a time.
class RestoreTarget final : public file_object {
 public:
  // Both must outlive the target.
  RestoreTarget(o_dir& dir, Common::StringView name) : dir_(dir), name_(name) {}
  ~RestoreTarget() override;

  // Each creates the entry unless that is done. The first type stays; another is kMalformedStream.
  void MayCreateDirectory();
  void MayCreateFile();
  void MayCreateNode(EntryType type, std::uint32_t mode, DeviceNumbers device);
  void MayCreateSymLink(Common::StringView target);

  // These do nothing while an error is stored, and pass over what the directory does not support.
  void SetAttributes(std::uint32_t attributes);
  void SetTimes(StreamTimes times);
  void SetOwner(std::uint32_t user, std::uint32_t group);
  void SetPermissions(std::uint32_t mode);

  // Its outcome does not count.
  void SetAttributeValue(std::uint32_t value);

  bool IsCreated() const { return type_.has_value(); }
  // Null unless a regular file has been created. It stays open and locked as long as the target.
  ro_file* GetFileTarget() const { return file_.get(); }
  // The name alone when the directory does not tell its path.
  Common::String GetPath() const;

 private:
  template <typename Create>
  void MayCreate(EntryType type, const Create& create);
  void KeepDirectoryError(Common::ErrorCode tolerated = {});
  void AcceptExistingDirectory();
  // Nothing when there is no entry of the name, or the directory does not tell.
  std::optional<EntryType> GetExistingType();

  o_dir& dir_;
  const Common::StringView name_;
  std::optional<EntryType> type_;
  std::unique_ptr<ro_file> file_;
};

}  // namespace File::RestoreHelpers
