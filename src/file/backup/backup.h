// Writing one directory entry out as the streams of stream_format.h.
#pragma once

#include <cstdint>
#include <memory>

#include "file/backup/streams.h"
#include "file/control.h"

namespace File {

// Supplied by the requester. One stream is open at a time.
// Called on the thread that sends the request, during the call.
class BackupStreamSink : public virtual file_object {
 public:
  // Null with a stored error.
  virtual std::unique_ptr<BackupStream> OpenStream(StreamKind kind) = 0;
};

// Sent to the IOCTL of the directory that holds the entry. After a failure the sink keeps what it
// has received.
struct BackupRequest : coded_request<ControlCode("BKUP")> {
  static constexpr std::uint32_t kNoContents = 4;
  static constexpr std::uint32_t kNoEntryInfo = 8;  // Leaves out Attributes, Times and UnixInfo.

  BackupStreamSink* sink = nullptr;
  StreamCallback* callback = nullptr;  // Optional.
  std::uint32_t flags = 0;
  const file_identifier* entry = nullptr;  // Null for the directory itself.
};

// The streams that all platforms share. Once the entry is open, a failure is wrapped in
// kBackupFailed with the UTF-16 fields "path" and "name".
Common::Error CommonBackupFile(i_dir& dir, const BackupRequest& request);

// CommonBackupFile, then the extended attributes, the inode flags and the attribute value.
Common::Error PosixBackupFile(rio_dir& dir, const BackupRequest& request);

}  // namespace File
