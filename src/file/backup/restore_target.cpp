#include "file/backup/restore_target.h"

#include "file/control.h"
#include "file/errors.h"
#include "file/messages.h"

namespace File::RestoreHelpers {

RestoreTarget::~RestoreTarget() {
  file_.reset();
  if (Bad() && type_ && type_ != EntryType::Directory) dir_.Remove(name_);
}

template <typename Create>
void RestoreTarget::MayCreate(EntryType type, const Create& create) {
  if (!type_) {
    create();
    if (!Bad()) type_ = type;
  } else if (type_ != type) {
    SetError({kMalformedStream, EntryTypeConflictKey});
  }
}

void RestoreTarget::MayCreateDirectory() {
  MayCreate(EntryType::Directory, [this] {
    dir_.CreateDir(name_, nullptr);
    KeepDirectoryError();
    if (GetError().GetCode() == kAlreadyExists) AcceptExistingDirectory();
  });
}

void RestoreTarget::AcceptExistingDirectory() {
  const auto existing = GetExistingType();
  KeepDirectoryError();
  if (existing && existing != EntryType::Directory && existing != EntryType::SymLink) {
    SetError({kMalformedStream, EntryTypeConflictKey});
  }
}

std::optional<EntryType> RestoreTarget::GetExistingType() {
  auto* const readable = dynamic_cast<i_dir*>(&dir_);
  const auto entry = readable != nullptr ? readable->GetIterator(name_) : nullptr;
  return entry ? std::optional(entry->GetType()) : std::nullopt;
}

void RestoreTarget::MayCreateFile() {
  MayCreate(EntryType::Regular, [this] {
    // Writing through a link would destroy a file that is not the one being restored.
    if (GetExistingType() == EntryType::SymLink) {
      dir_.Remove(name_);
      if (dir_.Bad()) return KeepDirectoryError();
    }
    file_ = dir_.Create(name_, false, nullptr);
    KeepDirectoryError();
  });
}

void RestoreTarget::MayCreateNode(EntryType type, std::uint32_t mode, DeviceNumbers device) {
  constexpr std::uint32_t kOwnerOnly = 0600;
  MayCreate(type, [&] {
    dir_.CreateDeviceNode(name_, type, mode != kUnknown ? mode : kOwnerOnly, device.deviceMajor,
                          device.deviceMinor);
    KeepDirectoryError();
  });
}

void RestoreTarget::MayCreateSymLink(Common::StringView target) {
  MayCreate(EntryType::SymLink, [&] {
    dir_.CreateSymLink(name_, target);
    KeepDirectoryError();
  });
}

void RestoreTarget::SetAttributes(std::uint32_t attributes) {
  if (Bad() || attributes == kUnknown) return;
  dir_.SetDOSAttributes(name_, attributes);
  KeepDirectoryError(kNotSupported);
}

void RestoreTarget::SetTimes(StreamTimes times) {
  const std::int64_t time = times.modification != 0 ? times.modification : times.creation;
  if (Bad() || time == 0) return;
  const FileTimes wanted{.modification = time, .creation = times.creation, .access = time};
  if (file_) {
    SetFileTimesRequest request;
    request.times = wanted;
    SetError(SendRequest(*file_, request));
  } else {
    SetEntryTimesRequest request;
    request.name = name_;
    request.times = wanted;
    dir_.IOCTL(request);
    KeepDirectoryError(kNotSupported);
  }
}

void RestoreTarget::SetOwner(std::uint32_t user, std::uint32_t group) {
  if (Bad()) return;
  dir_.SetUnixOwner(name_, user, group);
  KeepDirectoryError(kNotSupported);
}

void RestoreTarget::SetPermissions(std::uint32_t mode) {
  if (Bad() || mode == kUnknown) return;
  dir_.SetUnixPermissions(name_, mode);
  KeepDirectoryError(kNotSupported);
}

void RestoreTarget::SetAttributeValue(std::uint32_t value) {
  if (file_) {
    SetFileAttributeValue(*file_, value);
  } else {
    SetEntryAttributeValue(dir_, name_, value);
  }
}

Common::String RestoreTarget::GetPath() const {
  auto* const readable = dynamic_cast<i_dir*>(&dir_);
  Common::String path(Common::ViewOf(readable != nullptr ? readable->GetFullPath() : nullptr));
  path += name_;
  return path;
}

void RestoreTarget::KeepDirectoryError(Common::ErrorCode tolerated) {
  const Common::Error error = dir_.TakeError();
  SetError(error.GetCode() == tolerated ? Common::Error() : error);
}

}  // namespace File::RestoreHelpers
