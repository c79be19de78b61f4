// How a posix_dir changes its entries without opening them.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/diagnostics/assert.h"
#include "common/system/file_descriptor.h"
#include "common/system/made_entry.h"
#include "file/errors.h"
#include "file/file_name.h"
#include "file/messages.h"
#include "file/posix/posix_dir.h"
#include "file/posix/posix_error.h"
#include "file/posix/posix_types.h"

namespace File {

using Common::StringView;

namespace {

constexpr std::uint32_t kDefaultDirMode = 0755;

// To be called straight after the failed system call, since it reads errno.
Common::Error MakeLinkError(const Common::MessageKey& unsupportedKey, const std::string& path,
                            const std::string& target,
                            Common::LineTag where = Common::LineTag::Here()) {
  if (errno == EOPNOTSUPP) {
    return {kNotSupported, unsupportedKey, {{"path1", path}, {"path2", target}}, where};
  }
  return MakeFileError(kCreateFailed, CreateFailedKey, path.c_str(), target.c_str(), where);
}

// As the umask bounds what mkdir and mknod make.
mode_t Masked(mode_t mode) { return mode & ~Common::CurrentUmask(); }

}  // namespace

void posix_dir::Remove(StringView name) {
  const auto path = GetPath(name, kRemoveFailed);
  // unlink removes a link itself, not its target, and refuses a directory; RemoveDir is there for
  // those.
  if (path && unlink(path->c_str()) != 0) {
    SetError(MakeFileError(kRemoveFailed, RemoveFailedKey, path->c_str()));
  }
}

void posix_dir::RemoveDir(StringView name) {
  const auto path = GetPath(name, kRemoveFailed);
  if (path && rmdir(path->c_str()) != 0) {
    SetError(MakeFileError(kRemoveFailed, RemoveFailedKey, path->c_str()));
  }
}

void posix_dir::Rename(StringView oldName, StringView newName) {
  const auto from = GetPath(oldName, kRenameFailed);
  // The second name is resolved only if the first one was, so a failure of the first is not
  // overwritten by one of the second.
  const auto to = from ? GetPath(newName, kRenameFailed) : std::nullopt;
  // An existing file at the new name is replaced in one step.
  if (to && std::rename(from->c_str(), to->c_str()) != 0) {
    SetError(MakeFileError(kRenameFailed, RenameFailedKey, from->c_str(), to->c_str()));
  }
}

void posix_dir::CreateDir(StringView name, const access_rights* access) {
  const auto path = GetPath(name, kCreateFailed);
  // MakeFolder's result is held as a descriptor only to test it and close it at once. The umask is
  // applied here: 0777 under 022 asks for 0755.
  if (path && !Common::FileDescriptor(Common::MakeFolder(
                  *path, Masked(access != nullptr ? access->permissions : kDefaultDirMode)))) {
    SetError(MakeFileError(kCreateFailed, CreateFailedKey, path->c_str()));
  }
}

void posix_dir::CreateHardLink(StringView name, StringView targetName) {
  const auto path = GetPath(name, kCreateFailed);
  const auto target = path ? GetPath(targetName, kCreateFailed) : std::nullopt;
  // link takes the existing file first and the new name second, the reverse of this method's
  // parameters.
  if (target && link(target->c_str(), path->c_str()) != 0) {
    SetError(MakeLinkError(NoHardLinksKey, *path, *target));
  }
}

void posix_dir::CreateSymLink(StringView name, StringView target) {
  const auto path = GetPath(name, kCreateFailed);
  if (!path) return;
  // The target is stored as text and not resolved against this directory, so it may be relative or
  // name nothing that exists.
  const std::string text = ConvertStringToFileName(target);
  // The conversion yields an empty string for a name with an unpaired surrogate. A target that was
  // empty from the start goes on to symlink, which refuses it.
  if (text.empty() && !target.empty()) return SetError({kCreateFailed, BadNameKey});
  if (symlink(text.c_str(), path->c_str()) != 0) {
    SetError(MakeLinkError(NoSymLinksKey, *path, text));
  }
}

void posix_dir::CreateDeviceNode(StringView name, EntryType type, std::uint32_t permissions,
                                 std::uint32_t deviceMajor, std::uint32_t deviceMinor) {
  const auto path = GetPath(name, kCreateFailed);
  if (!path) return;
  // Types that come after Socket in the enumeration are refused before FormatOf is asked for their
  // mode bits.
  if (type > EntryType::Socket) return SetError({kCreateFailed, CreateFailedKey});
  // Format bits among the permissions are cleared, so that `type` alone decides the kind of node:
  // 0100644 counts as 0644.
  const mode_t mode = Masked(permissions & ~S_IFMT) | FormatOf(type);
  if (!Common::FileDescriptor(Common::MakeNode(*path, mode, makedev(deviceMajor, deviceMinor)))) {
    SetError(MakeFileError(kCreateFailed, CreateFailedKey, path->c_str()));
  }
}

void posix_dir::SetAccessRights(StringView name, const access_rights* access) {
  ZQM_ASSERT_AS(access != nullptr, "Access");
  // Stands beside the assertion so that a null pointer ends in a stored error and is not
  // dereferenced below.
  if (access == nullptr) return SetError({kWriteFailed, WriteFailedKey});
  SetUnixPermissions(name, access->permissions);
}

void posix_dir::SetUnixPermissions(StringView name, std::uint32_t mode) {
  const auto path = GetPathUnlessLink(name);
  // chmod follows links, so a link's name must not reach it. The umask plays no part here: the
  // mode is set as given.
  if (path && chmod(path->c_str(), mode) != 0) {
    SetError(MakeFileError(kAccessDenied, AccessDeniedKey, path->c_str()));
  }
}

void posix_dir::SetUnixOwner(StringView name, std::uint32_t user, std::uint32_t group) {
  const auto path = GetPath(name, kOpenFailed);
  // lchown changes a link itself, so links need no exception here. An id of 0xFFFFFFFF leaves that
  // owner or group as it is.
  if (path && lchown(path->c_str(), user, group) != 0) {
    SetError(MakeFileError(kAccessDenied, AccessDeniedKey, path->c_str()));
  }
}

}  // namespace File
