// Backups mounted under drive letters. The passwords of a request go to the service's managers and
// nowhere else. Failures are traced and thrown.
#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// Mounts the backup "backupId" of the archive "archivePath" under the first free letter, read-only
// unless "readOnly" is false: {"mountedLetter"}.
Http::HandlerFunction MountArchive;

// The path ends in the id of a mount point.
Http::HandlerFunction UnmountArchive;

// {"mount_points": their ids}
Http::HandlerFunction GetMountedArchivesInfo;

}  // namespace ZqmRestApi
