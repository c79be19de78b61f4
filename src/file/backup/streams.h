// Moving file contents to and from the requester of a backup or restore.
//
// The functions work in the caller's thread. They return the error taken from the object that
// failed, or kCancelled, and leave the output as far as it was written. The callback may be null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "file/backup/stream_format.h"
#include "file/file.h"

namespace File {

// A block whose data are `size` bytes that begin `offset` bytes into its array.
struct raw_data {
  explicit raw_data(std::size_t dataSize, std::size_t dataOffset = 0)
      : bytes(std::make_unique_for_overwrite<char[]>(dataOffset + dataSize)),
        size(dataSize),
        offset(dataOffset) {}
  virtual ~raw_data() = default;

  char* Data() const { return bytes.get() + offset; }

  std::unique_ptr<char[]> bytes;
  std::size_t size;
  std::size_t offset;
};

// The requester's output for one kind of data. Its destruction marks the end of that data.
class BackupStream : public file_object {
 public:
  virtual std::unique_ptr<raw_data> AllocateBlock(std::size_t size) = 0;
  // Appends the block's data, and may take the block over.
  virtual void PutBlock(std::unique_ptr<raw_data>& block) = 0;
};

class StreamCallback {
 public:
  enum class Answer : std::uint32_t { Abort = 0, Retry = 1, Ignore = 2 };

  virtual ~StreamCallback() = default;
  // A running total in a backup; the size of the last piece in a restore.
  virtual void ReportProgress(std::uint64_t bytes) = 0;
  virtual bool IsCancelled() = 0;
  // Asked when a restore cannot set the owner or the permissions. Retry is no valid answer to that.
  virtual Answer AskOnError(const Common::Error& error, Common::StringView path) = 0;
};

// Is offered each record of a Windows stream first.
class WindowsStreamHandler {
 public:
  virtual ~WindowsStreamHandler() = default;
  // Success when it has read the record's name and data; kNotSupported when it leaves them.
  virtual Common::Error ProcessWinntStream(i_file& input, const WindowsStreamHeader& header,
                                           StreamCallback* callback) = 0;
};

// kCancelled when the callback says so.
Common::Error CheckCancelled(StreamCallback* callback,
                             Common::LineTag where = Common::LineTag::Here());

// The error kMalformedStream.
Common::Error MalformedStream(Common::LineTag where = Common::LineTag::Here());

Common::Error BackupPlainStream(i_file& input, BackupStream& output, StreamCallback* callback);

// Copies to the end of the input, but at most `limit` bytes.
Common::Error RestorePlainStream(i_file& input, o_file& output, std::int64_t limit,
                                 StreamCallback* callback);

// Writes the unnamed data and sparse blocks, leaving holes between them, and skips other records.
// Blocks must ascend; kMalformedStream when they do not or a size is impossible.
Common::Error RestoreWindowsStream(WindowsStreamHandler& handler, i_file& input, ro_file& output,
                                   StreamCallback* callback);

}  // namespace File
