#include "file/backup/restore_processor.h"

#include <sys/stat.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "common/diagnostics/assert.h"
#include "file/errors.h"
#include "file/messages.h"

namespace File::RestoreHelpers {

using Common::Error;

namespace {

// That of a link with the longest target that the length field can state.
constexpr std::uint32_t kMaxUnixInfoSize = sizeof(UnixInfoHeader) + 2 * (1 + 0xFFFF + 1);

template <typename Record>
Error ReadRecord(i_file& chunk, Record& record) {
  ReadExact(chunk, &record, sizeof record);
  return chunk.TakeError();
}

// The text ends at its terminator, whatever the length before it says.
std::optional<Common::String> ParseLinkTarget(std::string_view extra) {
  Common::String units(extra.size() / sizeof(char16_t), u'\0');
  std::memcpy(units.data(), extra.data(), units.size() * sizeof(char16_t));
  const std::size_t end = units.find(u'\0', 1);
  if (end == Common::String::npos) return std::nullopt;
  return units.substr(1, end - 1);
}

}  // namespace

Error CommonRestoreChunkProcessor::DoRestore(const RestoreRequest& request) {
  if (request.source == nullptr) return {kReadFailed, IncompleteRequestKey};
  while (!target_.Bad()) {
    target_.SetError(CheckCancelled(request.callback));
    if (target_.Bad()) break;
    StreamKind kind{};
    const auto chunk = request.source->NextChunk(kind);
    if (!chunk) break;
    if (Error error = ProcessChunk(kind, *chunk, request); error.IsFailure()) {
      target_.SetError(std::move(error));
    }
  }
  if (!target_.Bad()) ApplyEntryInfo(request.callback);
  return target_.GetError();
}

Error CommonRestoreChunkProcessor::ProcessChunk(StreamKind kind, i_file& chunk,
                                                const RestoreRequest& request) {
  switch (kind) {
    case StreamKind::Attributes: {
      Error error = ReadRecord(chunk, attributes_);
      if (error.IsSuccess() && (attributes_ & kDirectoryAttribute) != 0) {
        target_.MayCreateDirectory();
      }
      return error;
    }
    case StreamKind::WindowsStream:
    case StreamKind::Contents:
      return RestoreContents(kind, chunk, request.callback);
    case StreamKind::ForeignContents:
      return target_.IsCreated() ? Error() : NotSupported();
    case StreamKind::Times:
      return (request.flags & RestoreRequest::kNoTimes) != 0 ? Error() : ReadRecord(chunk, times_);
    case StreamKind::UnixInfo:
      return CreateFromUnixInfo(chunk);
    case StreamKind::AttributeValue:
      return ReadRecord(chunk, attributeValue_);
    default:
      return {};
  }
}

Error CommonRestoreChunkProcessor::ProcessWinntStream(i_file&, const WindowsStreamHeader&,
                                                      StreamCallback*) {
  return NotSupported();
}

Error CommonRestoreChunkProcessor::RestoreContents(StreamKind kind, i_file& chunk,
                                                   StreamCallback* callback) {
  if (!target_.IsCreated()) target_.MayCreateFile();
  ro_file* const file = target_.GetFileTarget();
  if (file == nullptr) return {};
  Error error =
      kind == StreamKind::Contents
          ? RestorePlainStream(chunk, *file, std::numeric_limits<std::int64_t>::max(), callback)
          : RestoreWindowsStream(*this, chunk, *file, callback);
  if (error.IsFailure()) return error;
  file->Flush();
  return file->TakeError();
}

Error CommonRestoreChunkProcessor::CreateFromUnixInfo(i_file& chunk) {
  if (Error error = ReadRecord(chunk, info_); error.IsFailure()) return error;
  if (info_.size > kMaxUnixInfoSize) return MalformedStream();
  std::string extra(info_.size > sizeof info_ ? info_.size - sizeof info_ : 0, '\0');
  ReadExact(chunk, extra.data(), extra.size());
  if (chunk.Bad()) return chunk.TakeError();

  switch (info_.type) {
    case EntryType::Regular:
    case EntryType::OtherFile:
      target_.MayCreateFile();
      break;
    case EntryType::CharacterDevice:
    case EntryType::BlockDevice: {
      DeviceNumbers device;
      if (extra.size() < sizeof device) return MalformedStream();
      extra.copy(reinterpret_cast<char*>(&device), sizeof device);
      target_.MayCreateNode(info_.type, info_.mode, device);
      break;
    }
    case EntryType::Fifo:
    case EntryType::Socket:
      target_.MayCreateNode(info_.type, info_.mode, {});
      break;
    case EntryType::SymLink: {
      const auto linkTarget = ParseLinkTarget(extra);
      if (!linkTarget) return MalformedStream();
      target_.MayCreateSymLink(*linkTarget);
      break;
    }
    case EntryType::Directory:
      target_.MayCreateDirectory();
      break;
    default:
      ZQM_ASSERT_AS(false, "known entry type");
      if (!target_.IsCreated()) target_.MayCreateFile();
  }
  return {};
}

void CommonRestoreChunkProcessor::ApplyEntryInfo(StreamCallback* callback) {
  if (!target_.IsCreated()) target_.MayCreateFile();
  target_.SetAttributes(attributes_);
  target_.SetTimes(times_);
  if (target_.Bad()) return;
  if (info_.size >= sizeof info_ && !ApplySecurity(callback)) return;
  if (attributeValue_ != 0 && !target_.Bad()) target_.SetAttributeValue(attributeValue_);
}

bool CommonRestoreChunkProcessor::ApplySecurity(StreamCallback* callback) {
  target_.SetOwner(info_.user, info_.group);
  const bool ownerFailed = target_.Bad();
  target_.SetPermissions(info_.mode);
  if (!target_.Bad()) return true;

  const StreamCallback::Answer answer = Ask4SecurityWriting(callback);
  ZQM_ASSERT(answer != StreamCallback::Answer::Retry);
  if (answer != StreamCallback::Answer::Ignore) return true;
  target_.TakeError();
  if (ownerFailed && info_.mode != kUnknown) {
    // A private file must stay private, but must not run as the user who restored it.
    target_.SetPermissions(info_.mode & ~(S_ISUID | S_ISGID));
    target_.TakeError();
  }
  return false;
}

StreamCallback::Answer CommonRestoreChunkProcessor::Ask4SecurityWriting(StreamCallback* callback) {
  if (callback == nullptr) return StreamCallback::Answer::Ignore;
  return callback->AskOnError(
      Error(kSecurityNotSet, SecurityNotSetKey).WithReason(target_.GetError()), target_.GetPath());
}

}  // namespace File::RestoreHelpers
