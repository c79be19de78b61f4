#include "registry/storage/file_accessor.h"

#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

#include "common/errors.h"
#include "common/thread/lock.h"
#include "file/errors.h"
#include "file/posix/posix_file.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace Common::Registry {
namespace {

// Record locks do not order the threads of one process, and closing any descriptor of a file drops
// them all. So a key file is open only while this mutex is held.
PlainMutex& GetPathMutex(const String& path) {
  static PlainMutex tableMutex;
  static std::map<String, PlainMutex> table;
  const ScopedLock lock(tableMutex);
  return table[path];
}

// The kernel looks for deadlocks between processes, not threads, and so sees one when two processes
// each work on two files. No thread waits here while it holds a lock, so there never is one.
template <typename OpenFile, typename LockFunction>
Error LockFirstByte(OpenFile& file, LockFunction lock) {
  while (true) {
    (file.*lock)(0, 1, true);
    Error error = file.TakeError();
    if (error.GetCode() == File::kNotSupported) return {};
    if (error.Find(kPosixError).GetNumber("code") != EDEADLK) return error;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Fails when the file cannot be read, not when it does not parse.
Error ParseKeyFile(File::ri_file& file, FileAccessor::Content& content) {
  content.isEmpty = file.GetSize() == 0;
  file.Rewind();
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  Xml::LoadXmlDocument(content.document, file, line, column);
  const Error error = file.TakeError();
  const bool cutShort = error.GetCode() == File::kNoMoreData && !error.Contains(kPosixError);
  return cutShort ? Error() : error;
}

}  // namespace

FileAccessor::FileAccessor(std::unique_ptr<File::rio_dir> dir, StringView fileName)
    : dir_(std::move(dir)),
      name_(fileName),
      temporaryName_(name_ + u".tmp"),
      pathMutex_(GetPathMutex(String(ViewOf(dir_->GetFullPath())) + name_)) {}

Xml::XmlDocument FileAccessor::Read() {
  const ScopedLock lock(pathMutex_);
  const auto file = dir_->OpenRead(name_, true);
  Content content;
  if (file && LockFirstByte(*file, &File::ri_file::LockShared).IsSuccess()) {
    ParseKeyFile(*file, content);
  }
  return std::move(content.document);
}

Error FileAccessor::Rewrite(const Rewriter& rewriter) {
  const ScopedLock lock(pathMutex_);
  std::unique_ptr<File::rio_file> file;
  bool created = false;
  if (Error error = OpenExclusive(file, &created); error.IsFailure()) return error;
  Content onDisk;
  if (Error error = ParseKeyFile(*file, onDisk); error.IsFailure()) return error;

  Xml::XmlDocument replacement;
  Error error = rewriter(onDisk, replacement);
  if (error.IsSuccess()) error = ReplaceWith(replacement, *file);
  if (error.IsFailure() && created && onDisk.isEmpty) dir_->Remove(name_);
  return error;
}

Error FileAccessor::Remove() {
  const ScopedLock lock(pathMutex_);
  // A writer at work would bring the file back. An entry that cannot be locked may still be
  // removed.
  std::unique_ptr<File::rio_file> file;
  OpenExclusive(file, nullptr);
  dir_->Remove(name_);
  const Error error = dir_->TakeError();
  return error.GetCode() == File::kNotFound ? Error() : error;
}

Error FileAccessor::OpenExclusive(std::unique_ptr<File::rio_file>& file, bool* created) {
  // The writer that this one waited for may have replaced the file.
  do {
    file.reset();
    file = dir_->OpenReadWrite(name_, true);
    if (created != nullptr) {
      *created = dir_->GetError().GetCode() == File::kNotFound;
      if (*created) file = dir_->OpenOrCreate(name_, true, nullptr);
    }
    if (!file) return dir_->TakeError();
    Error error = LockFirstByte(*file, &File::ro_file::LockExclusive);
    if (error.IsFailure()) return error;
  } while (!dir_->IsFileAt(name_, *file) && !dir_->Bad());
  return dir_->TakeError();
}

Error FileAccessor::WriteTemporary(const Xml::XmlDocument& document,
                                   const File::rio_file& replaced) {
  // Always a new file, and private at first: who once has it open can read what is written later.
  constexpr File::access_rights kOwnerOnly{0600};
  dir_->Remove(temporaryName_);
  const auto file = dir_->Create(temporaryName_, false, &kOwnerOnly);
  if (!file) return dir_->TakeError();
  dynamic_cast<File::posix_file&>(*file).CopyAccessFrom(
      dynamic_cast<const File::posix_file&>(replaced));
  Xml::SaveXmlDocument(document, *file, Xml::kIndented | Xml::kByteOrderMark);
  return file->TakeError();
}

Error FileAccessor::ReplaceWith(const Xml::XmlDocument& document, const File::rio_file& replaced) {
  Error error = WriteTemporary(document, replaced);
  if (error.IsSuccess()) {
    dir_->Rename(temporaryName_, name_);
    error = dir_->TakeError();
  }
  if (error.IsFailure()) dir_->Remove(temporaryName_);
  return error;
}

}  // namespace Common::Registry
