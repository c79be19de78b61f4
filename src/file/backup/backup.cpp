#include "file/backup/backup.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "file/errors.h"
#include "file/file_name.h"
#include "file/messages.h"
#include "file/posix/posix_error.h"

namespace File {

using Common::Error;

namespace {

template <typename Record>
std::string_view BytesOf(const Record& record) {
  return {reinterpret_cast<const char*>(&record), sizeof record};
}

Error PutBytes(BackupStream& stream, std::string_view bytes) {
  auto block = stream.AllocateBlock(bytes.size());
  std::ranges::copy(bytes, block->Data());
  stream.PutBlock(block);
  return stream.TakeError();
}

// Writes streams until one fails, and nothing after that.
class StreamWriter {
 public:
  explicit StreamWriter(BackupStreamSink& sink) : sink_(sink) {}

  template <typename Fill>
  void Write(StreamKind kind, const Fill& fill) {
    if (error_.IsFailure()) return;
    const auto stream = sink_.OpenStream(kind);
    error_ = stream ? fill(*stream) : sink_.TakeError();
  }

  void WriteBytes(StreamKind kind, std::string_view bytes) {
    Write(kind, [bytes](BackupStream& stream) { return PutBytes(stream, bytes); });
  }

  const Error& GetError() const { return error_; }

 private:
  BackupStreamSink& sink_;
  Error error_;
};

std::unique_ptr<dir_iterator> FindEntry(i_dir& dir, const BackupRequest& request) {
  return request.entry != nullptr ? dir.GetIterator(request.entry) : dir.GetSelfIterator();
}

std::uint32_t GetAttributes(dir_iterator& entry) {
  const std::uint32_t attributes = entry.GetDOSAttributes();
  if (attributes != kUnknown) return attributes;
  return entry.GetType() >= EntryType::Directory ? kDirectoryAttribute : 0;
}

std::string MakeUnixInfo(dir_iterator& entry) {
  const EntryType type = entry.GetType();
  std::string extra;
  if (type == EntryType::CharacterDevice || type == EntryType::BlockDevice) {
    extra = BytesOf(DeviceNumbers{entry.GetDeviceMajor(), entry.GetDeviceMinor()});
  } else if (type == EntryType::SymLink) {
    const Common::StringView target = Common::ViewOf(entry.GetSymLinkTarget());
    extra = BytesOf(static_cast<std::uint16_t>(target.size()));
    for (const char16_t unit : target) extra += BytesOf(unit);
    extra += BytesOf(u'\0');
  }
  const UnixInfoHeader header{static_cast<std::uint32_t>(sizeof header + extra.size()), type,
                              entry.GetUserId(), entry.GetGroupId(), entry.GetMode()};
  return extra.insert(0, BytesOf(header));
}

Error WriteEntry(i_file* contents, dir_iterator& entry, const BackupRequest& request) {
  if (request.sink == nullptr) return {kWriteFailed, IncompleteRequestKey};
  StreamWriter writer(*request.sink);
  const bool withInfo = (request.flags & BackupRequest::kNoEntryInfo) == 0;
  const std::uint32_t attributes = GetAttributes(entry);
  if (withInfo) writer.WriteBytes(StreamKind::Attributes, BytesOf(attributes));
  if (contents != nullptr) {
    writer.Write(StreamKind::Contents, [&](BackupStream& stream) {
      return BackupPlainStream(*contents, stream, request.callback);
    });
  }
  if (!withInfo) return writer.GetError();

  const StreamTimes times{entry.GetModificationTime(), entry.GetCreationTime()};
  if ((attributes & kDirectoryAttribute) == 0 && (times.modification != 0 || times.creation != 0)) {
    writer.WriteBytes(StreamKind::Times, BytesOf(times));
  }
  const EntryType type = entry.GetType();
  const bool special = type >= EntryType::CharacterDevice && type <= EntryType::SymLink;
  if (special || entry.GetMode() != kUnknown) {
    writer.WriteBytes(StreamKind::UnixInfo, MakeUnixInfo(entry));
  }
  return writer.GetError();
}

// The names, each with its terminator; none where attributes do not exist or may not be seen.
Error GetXAttrNameList(const std::string& path, std::string& names) {
  ssize_t size = 0;
  do {  // The list may grow between the two calls.
    size = llistxattr(path.c_str(), nullptr, 0);
    if (size <= 0) break;
    names.resize(size);
    size = llistxattr(path.c_str(), names.data(), names.size());
  } while (size < 0 && errno == ERANGE);
  if (size < 0 && errno != EOPNOTSUPP && errno != ENOSYS && errno != EPERM && errno != EACCES) {
    return MakeFileError(kReadFailed, ReadFailedKey, path.c_str());
  }
  names.resize(std::max<ssize_t>(size, 0));
  return {};
}

Error GetXattr(const std::string& path, const char* name, std::string& value) {
  ssize_t size = lgetxattr(path.c_str(), name, nullptr, 0);
  if (size > 0) {
    value.resize(size);
    size = lgetxattr(path.c_str(), name, value.data(), value.size());
  }
  if (size < 0) return MakeFileError(kReadFailed, ReadFailedKey, path.c_str(), name);
  value.resize(size);
  return {};
}

Error PutXattrs(BackupStream& stream, const std::string& path) {
  std::string names;
  Error error = GetXAttrNameList(path, names);
  for (std::size_t next = 0; error.IsSuccess() && next < names.size();) {
    const std::string name = names.c_str() + next;
    next += name.size() + 1;
    std::string value;
    error = GetXattr(path, name.c_str(), value);
    if (error.IsFailure()) break;
    const XattrHeader header{static_cast<std::uint16_t>(name.size() + 1), value.size()};
    std::string record(BytesOf(header));
    error = PutBytes(stream, record.append(name.c_str(), header.nameSize).append(value));
  }
  return error;
}

}  // namespace

Error CommonBackupFile(i_dir& dir, const BackupRequest& request) {
  const auto entry = FindEntry(dir, request);
  if (!entry) return dir.TakeError();
  const EntryType type = entry->GetType();
  std::unique_ptr<i_file> contents;
  if (request.entry != nullptr && (type == EntryType::Regular || type == EntryType::OtherFile) &&
      (request.flags & BackupRequest::kNoContents) == 0) {
    contents = dir.OpenRead(*entry, true);
    if (!contents) return dir.TakeError();
  }
  const Error error = WriteEntry(contents.get(), *entry, request);
  if (error.IsSuccess()) return {};
  return Error(kBackupFailed, BackupFailedKey,
               {{"path", Common::ViewOf(dir.GetFullPath())}, {"name", entry->GetName()}})
      .WithReason(error);
}

Error PosixBackupFile(rio_dir& dir, const BackupRequest& request) {
  if (Error error = CommonBackupFile(dir, request); error.IsFailure()) return error;
  const auto entry = FindEntry(dir, request);
  if (!entry) return dir.TakeError();
  const Common::String name = request.entry != nullptr ? entry->GetName() : u"";

  StreamWriter writer(*request.sink);
  writer.Write(StreamKind::ExtendedAttributes, [&](BackupStream& stream) {
    return PutXattrs(stream, ConvertStringToFileName(dir.GetFullPath() + name));
  });
  // Asking for the flags opens the entry, which is harmless only for these two.
  if (entry->GetType() == EntryType::Regular || entry->GetType() == EntryType::Directory) {
    std::uint32_t value = 0;
    if (GetUnixFileFlags(dir, name, value).IsSuccess() && value != 0) {
      writer.WriteBytes(StreamKind::InodeFlags, BytesOf(value));
    }
    if (GetEntryAttributeValue(dir, name, value).IsSuccess() && value != 0) {
      writer.WriteBytes(StreamKind::AttributeValue, BytesOf(value));
    }
  }
  return writer.GetError();
}

}  // namespace File
