#include "file/backup/streams.h"

#include <algorithm>
#include <array>
#include <limits>

#include "file/errors.h"
#include "file/messages.h"

namespace File {

using Common::Error;

namespace {

constexpr std::int64_t kPieceSize = 16384;
constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int64_t>::max();

Error WritePiece(o_file& output, const char* data, std::size_t size, StreamCallback* callback) {
  if (Error error = CheckCancelled(callback); error.IsFailure()) return error;
  WriteExact(output, data, size);
  if (!output.Bad() && callback != nullptr) callback->ReportProgress(size);
  return output.TakeError();
}

// Applies the records of one Windows stream to a file.
class WindowsStreamWriter {
 public:
  WindowsStreamWriter(i_file& input, ro_file& output, StreamCallback* callback)
      : input_(input), output_(output), callback_(callback) {}

  Error Apply(const WindowsStreamHeader& header) {
    const std::int64_t size = header.size;
    if (size < 0 || size > kMaxOffset - header.nameSize) return MalformedStream();
    if (header.nameSize == 0 && header.id == WindowsStreamHeader::kData) return WriteBlock(0, size);
    if (header.nameSize == 0 && header.id == WindowsStreamHeader::kSparseBlock) {
      std::int64_t offset = 0;
      const std::int64_t length = size - std::int64_t{sizeof offset};
      if (length < 0) return MalformedStream();
      ReadExact(input_, &offset, sizeof offset);
      return input_.Bad() ? input_.TakeError() : WriteBlock(offset, length);
    }
    return Consume(size + header.nameSize, nullptr);
  }

  // An empty last block gives the size of a file that ends in a hole.
  Error Finish() {
    if (position_ >= end_) return {};
    output_.MovePosition(end_ - position_ - 1);
    const char zero = 0;
    WriteExact(output_, &zero, 1);
    return output_.TakeError();
  }

 private:
  Error WriteBlock(std::int64_t offset, std::int64_t length) {
    if (offset < end_ || length > kMaxOffset - offset) return MalformedStream();
    end_ = offset + length;
    if (length == 0) return {};
    if (position_ < offset) output_.MovePosition(offset - position_);
    position_ = end_;
    return output_.Bad() ? output_.TakeError() : Consume(length, &output_);
  }

  // Drops the bytes when there is no target.
  Error Consume(std::int64_t length, o_file* target) {
    while (length > 0) {
      if (Error error = CheckCancelled(callback_); error.IsFailure()) return error;
      const std::int64_t size = std::min(length, kPieceSize);
      length -= size;
      ReadExact(input_, piece_.data(), size);
      if (input_.Bad()) return input_.TakeError();
      if (target == nullptr) continue;
      if (Error error = WritePiece(*target, piece_.data(), size, callback_); error.IsFailure()) {
        return error;
      }
    }
    return {};
  }

  i_file& input_;
  ro_file& output_;
  StreamCallback* const callback_;
  std::int64_t position_ = 0;  // Of the output.
  std::int64_t end_ = 0;       // Of the last block.
  std::array<char, kPieceSize> piece_{};
};

}  // namespace

Error CheckCancelled(StreamCallback* callback, Common::LineTag where) {
  if (callback == nullptr || !callback->IsCancelled()) return {};
  return {kCancelled, CancelledKey, where};
}

Error MalformedStream(Common::LineTag where) {
  return {kMalformedStream, MalformedStreamKey, where};
}

Error BackupPlainStream(i_file& input, BackupStream& output, StreamCallback* callback) {
  for (std::uint64_t total = 0;;) {
    if (Error error = CheckCancelled(callback); error.IsFailure()) return error;
    auto block = output.AllocateBlock(kPieceSize);
    block->size = input.Read(block->Data(), block->size);
    if (input.Bad() || block->size == 0) return input.TakeError();
    if (Error error = CheckCancelled(callback); error.IsFailure()) return error;
    total += block->size;
    output.PutBlock(block);
    if (output.Bad()) return output.TakeError();
    if (callback != nullptr) callback->ReportProgress(total);
  }
}

Error RestorePlainStream(i_file& input, o_file& output, std::int64_t limit,
                         StreamCallback* callback) {
  std::array<char, kPieceSize> piece{};
  while (limit > 0) {
    if (Error error = CheckCancelled(callback); error.IsFailure()) return error;
    const std::size_t size = input.Read(piece.data(), std::min(limit, kPieceSize));
    if (input.Bad() || size == 0) return input.TakeError();
    if (Error error = WritePiece(output, piece.data(), size, callback); error.IsFailure()) {
      return error;
    }
    limit -= static_cast<std::int64_t>(size);
  }
  return {};
}

Error RestoreWindowsStream(WindowsStreamHandler& handler, i_file& input, ro_file& output,
                           StreamCallback* callback) {
  WindowsStreamWriter writer(input, output, callback);
  while (true) {
    WindowsStreamHeader header;
    const std::size_t size = input.Read(&header, sizeof header);
    if (input.Bad()) return input.TakeError();
    if (size == 0) return writer.Finish();
    if (size < sizeof header) return {kNoMoreData, ShortReadKey};
    Error error = handler.ProcessWinntStream(input, header, callback);
    if (error.GetCode() == kNotSupported) error = writer.Apply(header);
    if (error.IsFailure()) return error;
  }
}

}  // namespace File
