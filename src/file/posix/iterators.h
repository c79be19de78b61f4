#pragma once

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "file/posix/posix_dir.h"

namespace File {

// An entry's name in the file system's bytes. Clones share it, also between threads.
class the_identifier final : public file_identifier {
 public:
  explicit the_identifier(std::string name)
      : name_(std::make_shared<const std::string>(std::move(name))) {}

  std::unique_ptr<file_identifier> Clone() const override {
    return std::make_unique<the_identifier>(*this);
  }

  // Empty for null and for an identifier of another kind.
  static std::string_view NameOf(const file_identifier* identifier);

 private:
  std::shared_ptr<const std::string> name_;
};

// Answers every attribute from an lstat of the current entry.
class posix_dir::stat_iterator : public dir_iterator {
 public:
  std::unique_ptr<file_identifier> GetIdentifier() override;
  const char16_t* GetName() override;
  EntryType GetType() override;
  std::uint64_t GetSize() override;
  std::uint64_t GetAllocatedSize() override;
  std::int64_t GetModificationTime() override;
  std::int64_t GetChangeTime() override;
  std::int64_t GetAccessTime() override;
  std::uint32_t GetMode() override;
  bool IsHidden() override;
  std::uint32_t GetUserId() override;
  std::uint32_t GetGroupId() override;
  std::uint64_t GetLinkCount() override;
  std::uint32_t GetDeviceMajor() override;
  std::uint32_t GetDeviceMinor() override;
  std::uint64_t GetInode() override;
  const char16_t* GetSymLinkTarget() override;
  void AcquireAllocatedSize() override;

 protected:
  void DoStat(std::string path);
  bool HasStatus() const { return known_.status.has_value(); }
  void ForgetEntry() { known_ = {}; }

 private:
  // What has been found out about the current entry.
  struct Known {
    Common::String name;
    std::string path;
    std::optional<struct stat> status;
    std::optional<Common::String> linkTarget;
    std::optional<std::uint64_t> allocatedSize;
  };

  // After StatFile; the answers for "unknown" while an error is stored.
  const struct stat& Status();

  Known known_;
};

}  // namespace File
