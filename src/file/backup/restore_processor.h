#pragma once

#include "file/backup/restore.h"
#include "file/backup/restore_target.h"

namespace File::RestoreHelpers {

// Restores one entry. A processor is used once.
// Used only on the thread that sends the request.
class RestoreChunkProcessor : public WindowsStreamHandler {
 public:
  virtual Common::Error ProcessChunk(StreamKind kind, i_file& chunk,
                                     const RestoreRequest& request) = 0;
  // Processes all chunks, then applies what they said about the entry.
  virtual Common::Error DoRestore(const RestoreRequest& request) = 0;
};

// The chunks that all platforms share. The first one that tells the entry's type creates it;
// without any the entry is an empty file.
class CommonRestoreChunkProcessor : public RestoreChunkProcessor {
 public:
  // Both must outlive the processor.
  CommonRestoreChunkProcessor(o_dir& dir, Common::StringView name) : target_(dir, name) {}

  Common::Error ProcessChunk(StreamKind kind, i_file& chunk,
                             const RestoreRequest& request) override;
  Common::Error DoRestore(const RestoreRequest& request) override;
  Common::Error ProcessWinntStream(i_file& input, const WindowsStreamHeader& header,
                                   StreamCallback* callback) override;

 protected:
  RestoreTarget& Target() { return target_; }

 private:
  Common::Error RestoreContents(StreamKind kind, i_file& chunk, StreamCallback* callback);
  Common::Error CreateFromUnixInfo(i_file& chunk);
  void ApplyEntryInfo(StreamCallback* callback);
  // False when a failure was dropped.
  bool ApplySecurity(StreamCallback* callback);
  StreamCallback::Answer Ask4SecurityWriting(StreamCallback* callback);

  RestoreTarget target_;
  StreamTimes times_;
  std::uint32_t attributes_ = kUnknown;
  std::uint32_t attributeValue_ = 0;
  UnixInfoHeader info_;
};

}  // namespace File::RestoreHelpers
