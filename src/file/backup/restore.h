// Re-creating one directory entry from the streams of stream_format.h.
#pragma once

#include <cstdint>
#include <memory>

#include "file/backup/streams.h"
#include "file/control.h"

namespace File {

// Supplied by the requester.
// Called on the thread that sends the request, during the call.
class RestoreChunkSource {
 public:
  virtual ~RestoreChunkSource() = default;
  // The next stream and its kind; null when none is left.
  virtual std::unique_ptr<i_file> NextChunk(StreamKind& kind) = 0;
};

// Sent to the IOCTL of the directory that is to hold the entry.
//
// An existing directory is accepted and an existing file is overwritten in place; a symbolic link
// in a file's place is replaced, not followed. A failure is wrapped in kRestoreFailed and removes
// the entry, unless that is a directory. The access time becomes the modification time. Only
// regular files get their extended attributes back.
struct RestoreRequest : coded_request<ControlCode("RSTR")> {
  static constexpr std::uint32_t kNoTimes = 2;

  RestoreChunkSource* source = nullptr;
  // Optional. Without one, an owner or permissions that cannot be set are no failure.
  StreamCallback* callback = nullptr;
  std::uint32_t flags = 0;
  Common::StringView name;
};

// `dirPath` is the directory's full path.
Common::Error PosixRestoreFile(o_dir& dir, Common::StringView dirPath,
                               const RestoreRequest& request);

}  // namespace File
