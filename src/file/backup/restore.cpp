#include "file/backup/restore.h"

#include <linux/limits.h>
#include <sys/xattr.h>

#include <optional>
#include <string>

#include "file/backup/restore_processor.h"
#include "file/errors.h"
#include "file/file_name.h"
#include "file/messages.h"
#include "file/posix/posix_error.h"
#include "file/posix/posix_file.h"

namespace File {

using Common::Error;

namespace {

constexpr char kCapabilityAttribute[] = "security.capability";

// Attributes that a file can do without where the file system does not know them.
bool IsDispensable(std::string_view name) {
  return name == "security.selinux" || name == "trusted.pfcache";
}

// Adds the extended attributes of regular files.
class PosixRestoreChunkProcessor final : public RestoreHelpers::CommonRestoreChunkProcessor {
 public:
  PosixRestoreChunkProcessor(o_dir& dir, Common::StringView dirPath, Common::StringView name)
      : CommonRestoreChunkProcessor(dir, name),
        hasDirPath_(!dirPath.empty()),
        path_(ConvertStringToFileName(Common::String(dirPath).append(name))) {}

  Error ProcessChunk(StreamKind kind, i_file& chunk, const RestoreRequest& request) override {
    if (!hasDirPath_) return {kReadFailed, IncompleteRequestKey};
    if (kind == StreamKind::ExtendedAttributes && GetFile() != nullptr) return RestoreXattrs(chunk);
    return CommonRestoreChunkProcessor::ProcessChunk(kind, chunk, request);
  }

  Error DoRestore(const RestoreRequest& request) override {
    Error error = CommonRestoreChunkProcessor::DoRestore(request);
    if (error.IsFailure() || !capabilities_) return error;
    // Setting the owner has made the system drop them.
    Target().SetError(SetXattr(kCapabilityAttribute, *capabilities_));
    return Target().GetError();
  }

 private:
  posix_file* GetFile() { return dynamic_cast<posix_file*>(Target().GetFileTarget()); }

  Error RestoreXattrs(i_file& chunk) {
    while (true) {
      XattrHeader header;
      const std::size_t size = chunk.Read(&header, sizeof header);
      if (chunk.Bad() || size == 0) return chunk.TakeError();
      if (size < sizeof header) return {kNoMoreData, ShortReadKey};
      if (header.valueSize > XATTR_SIZE_MAX) return MalformedStream();

      std::string name(header.nameSize, '\0');
      std::string value(header.valueSize, '\0');
      ReadExact(chunk, name.data(), name.size());
      ReadExact(chunk, value.data(), value.size());
      if (chunk.Bad()) return chunk.TakeError();
      if (Error error = SetXattr(name.c_str(), value); error.IsFailure()) return error;
      if (Common::ViewOf(name.c_str()) == kCapabilityAttribute) capabilities_ = value;
    }
  }

  Error SetXattr(const char* name, const std::string& value) {
    if (fsetxattr(GetFile()->GetDescriptor(), name, value.data(), value.size(), 0) == 0) return {};
    const Error error = MakeFileError(kWriteFailed, WriteFailedKey, path_.c_str(), name);
    return error.GetCode() == kNotSupported && IsDispensable(name) ? Error() : error;
  }

  const bool hasDirPath_;
  const std::string path_;
  std::optional<std::string> capabilities_;
};

}  // namespace

Error PosixRestoreFile(o_dir& dir, Common::StringView dirPath, const RestoreRequest& request) {
  Error error = PosixRestoreChunkProcessor(dir, dirPath, request.name).DoRestore(request);
  if (error.IsSuccess() || error.GetCode() == kRestoreFailed) return error;
  return Error(kRestoreFailed, RestoreFailedKey).WithReason(error);
}

}  // namespace File
