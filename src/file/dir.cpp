#include "file/dir.h"

#include <vector>

#include "common/errors.h"
#include "file/errors.h"
#include "file/messages.h"

namespace File {

using Common::Error;
using Common::StringView;

bool IsEndOfListing(const Error& error) {
  return error.GetCode() == kNoMoreData && error.Find(Common::kPosixError).GetNumber("code") == 0;
}

drive_size i_dir::GetDriveSize() {
  SetError(NotSupported());
  return {};
}

Common::String i_dir::GetVolumeLabel() {
  SetError(NotSupported());
  return {};
}

void i_dir::IOCTL(control_request&) { SetError(NotSupported()); }

void i_dir::EnableNotification(std::shared_ptr<notification_callback>) { SetError(NotSupported()); }

std::pair<std::unique_ptr<i_dir>, std::unique_ptr<file_identifier>> i_dir::ResolveSymLinks(
    const file_identifier* identifier) {
  auto dir = OpenDir(u".");
  if (Bad() || identifier == nullptr) return {std::move(dir), nullptr};
  if (auto clone = identifier->Clone()) return {std::move(dir), std::move(clone)};
  SetError({kOutOfResources, OutOfResourcesKey});
  return {};
}

i_dir* i_dir::NewSpecialDir(SpecialDir) {
  SetError(NotSupported());
  return nullptr;
}

rio_dir* rio_dir::NewSpecialDir(SpecialDir) {
  SetError(NotSupported());
  return nullptr;
}

void o_dir::CreateHardLink(StringView, StringView) { SetError(NotSupported()); }

void o_dir::CreateSymLink(StringView, StringView) { SetError(NotSupported()); }

void o_dir::CreateDeviceNode(StringView, EntryType, std::uint32_t, std::uint32_t, std::uint32_t) {
  SetError(NotSupported());
}

void o_dir::SetAccessRights(StringView, const access_rights*) { SetError(NotSupported()); }

void o_dir::SetDOSAttributes(StringView, std::uint32_t) { SetError(NotSupported()); }

void o_dir::SetUnixPermissions(StringView, std::uint32_t) { SetError(NotSupported()); }

void o_dir::SetUnixOwner(StringView, std::uint32_t, std::uint32_t) { SetError(NotSupported()); }

void o_dir::IOCTL(control_request&) { SetError(NotSupported()); }

Error CreateDirectoryChain(rio_dir& dir, const access_rights* access) {
  if (const auto self = dir.GetSelfIterator()) {
    const EntryType type = self->GetType();
    if (type == EntryType::Directory || type == EntryType::SymLink) return {};
    return {kCreateFailed, NotADirectoryKey, {{"path", Common::ViewOf(dir.GetFullPath())}}};
  }

  // Someone else may create any level meanwhile.
  const auto create = [access](rio_dir& level) {
    level.CreateDir(u".", access);
    Error error = level.TakeError();
    return error.Contains(kAlreadyExists) ? Error() : error;
  };

  Error error = create(dir);
  std::vector<std::unique_ptr<rio_dir>> ancestors;  // The nearest first.
  const auto highest = [&]() -> rio_dir& { return ancestors.empty() ? dir : *ancestors.back(); };
  while (error.IsFailure()) {
    auto parent = highest().OpenDir(u"..");
    if (!parent || parent->CompareDirs(highest()) != DirRelation::Below ||
        Common::ViewOf(parent->GetFullPath()).empty()) {
      return error;
    }
    error = create(*parent);
    ancestors.push_back(std::move(parent));
  }
  while (error.IsSuccess() && !ancestors.empty()) {
    ancestors.pop_back();
    error = create(highest());
  }
  return error;
}

}  // namespace File
