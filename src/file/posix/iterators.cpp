/*
 * Lists directories and describes single entries for posix_dir. One iterator walks an open listing
 * with readdir; the other stands on a single path, examined once in its constructor. Both inherit
 * the attribute getters of stat_iterator, which go through Status and from there to the derived
 * StatFile, and get placeholder values while an error is stored. Findings about the current entry
 * gather in known_, which the walking iterator empties before it moves on.
 */
#include "file/posix/iterators.h"

#include <dirent.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <filesystem>

#include "file/errors.h"
#include "file/file_name.h"
#include "file/messages.h"
#include "file/posix/posix_error.h"
#include "file/posix/posix_types.h"

namespace File {
namespace {

// Status returns a reference to this while an error is stored, hence the static storage. Sizes and
// times read as 0, the link count as 1.
constexpr struct stat kUnknownStatus = [] {
  struct stat status {};
  status.st_mode = status.st_uid = status.st_gid = kUnknown;
  status.st_nlink = 1;
  return status;
}();

// Unsigned, as a file system may hold times whose milliseconds do not fit.
std::int64_t ToMilliseconds(const timespec& time) {
  // The sum wraps modulo 2^64, so times before 1970 come out right: -1 s and 500'000'000 ns give
  // 2^64 - 1000 + 500, which converts back to -500.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(time.tv_sec) * 1000 +
                                   time.tv_nsec / 1'000'000);
}

struct CloseListing {
  void operator()(DIR* listing) const { closedir(listing); }
};
using Listing = std::unique_ptr<DIR, CloseListing>;

}  // namespace

std::string_view the_identifier::NameOf(const file_identifier* identifier) {
  // The cast gives null both for null and for another kind. The view points into the shared
  // string, so it must not outlive the last clone.
  const auto* const posix = dynamic_cast<const the_identifier*>(identifier);
  return posix != nullptr ? std::string_view(*posix->name_) : std::string_view();
}

// The identifier holds the name alone, so it finds the entry again only through an object for the
// same directory.
std::unique_ptr<file_identifier> posix_dir::stat_iterator::GetIdentifier() {
  const char* const name = GetNarrowName();
  return name != nullptr ? std::make_unique<the_identifier>(name) : nullptr;
}

const char16_t* posix_dir::stat_iterator::GetName() {
  if (known_.name.empty()) known_.name = ConvertFileNameToString(Common::ViewOf(GetNarrowName()));
  return known_.name.c_str();
}

EntryType posix_dir::stat_iterator::GetType() {
  return EntryTypeOf(Status().st_mode).value_or(EntryType::Regular);
}

std::uint64_t posix_dir::stat_iterator::GetSize() { return Status().st_size; }
std::uint32_t posix_dir::stat_iterator::GetMode() { return Status().st_mode; }
std::uint32_t posix_dir::stat_iterator::GetUserId() { return Status().st_uid; }
std::uint32_t posix_dir::stat_iterator::GetGroupId() { return Status().st_gid; }
std::uint64_t posix_dir::stat_iterator::GetLinkCount() { return Status().st_nlink; }
std::uint32_t posix_dir::stat_iterator::GetDeviceMajor() { return major(Status().st_rdev); }
std::uint32_t posix_dir::stat_iterator::GetDeviceMinor() { return minor(Status().st_rdev); }
std::uint64_t posix_dir::stat_iterator::GetInode() { return Status().st_ino; }
// This is the time of the last inode change, such as a chmod, not of creation.
std::int64_t posix_dir::stat_iterator::GetChangeTime() { return ToMilliseconds(Status().st_ctim); }
std::int64_t posix_dir::stat_iterator::GetAccessTime() { return ToMilliseconds(Status().st_atim); }

std::int64_t posix_dir::stat_iterator::GetModificationTime() {
  return ToMilliseconds(Status().st_mtim);
}

std::uint64_t posix_dir::stat_iterator::GetAllocatedSize() {
  AcquireAllocatedSize();
  // Without a stored error the size is present: it was either known before or has just been filled
  // in.
  return Bad() ? 0 : *known_.allocatedSize;
}

void posix_dir::stat_iterator::AcquireAllocatedSize() {
  if (known_.allocatedSize) return;
  // Status may store an error itself, so Bad is asked after it and placeholder values are not
  // cached. 8 blocks of 512 bytes give 4096.
  const std::uint64_t blocks = Status().st_blocks;
  if (!Bad()) known_.allocatedSize = blocks * S_BLKSIZE;
}

bool posix_dir::stat_iterator::IsHidden() {
  const char* const name = GetNarrowName();
  return Bad() || name == nullptr || *name == '.';
}

const char16_t* posix_dir::stat_iterator::GetSymLinkTarget() {
  if (!S_ISLNK(Status().st_mode)) return nullptr;
  if (!known_.linkTarget) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(known_.path, error);
    if (error) return nullptr;
    known_.linkTarget = ConvertFileNameToString(target.native());
  }
  return known_.linkTarget->c_str();
}

void posix_dir::stat_iterator::DoStat(std::string path) {
  known_.path = std::move(path);
  // lstat describes a link itself, not its target. On failure the empty status goes again, so that
  // HasStatus stays false, and errno must reach MakeFileError unchanged.
  if (lstat(known_.path.c_str(), &known_.status.emplace()) == 0) return;
  known_.status.reset();
  SetError(MakeFileError(kReadFailed, ReadFailedKey, known_.path.c_str()));
}

const struct stat& posix_dir::stat_iterator::Status() {
  // Relies on each StatFile ending with either an error stored or a status held; otherwise the
  // dereference below would read an empty optional.
  StatFile();
  return Bad() ? kUnknownStatus : *known_.status;
}

// Walks a listing. Each attribute query examines the entry anew.
class posix_dir::iterator final : public stat_iterator {
 public:
  iterator(std::string prefix, Listing listing)
      : prefix_(std::move(prefix)), listing_(std::move(listing)) {
    // Stands on the first entry from the start. For an empty directory the iterator is born with
    // kNoMoreData stored.
    Next();
  }

  void Next() override {
    // A stored error, even from an attribute query, keeps the iterator where it is.
    if (Bad()) return;
    ForgetEntry();
    std::string_view name;
    do {
      errno = 0;  // Tells the end from a failure.
      entry_ = readdir(listing_.get());
      name = Common::ViewOf(GetNarrowName());
    } while (name == "." || name == "..");
    // At the end errno is still 0, which matches no known errno meaning, so the code stays
    // kNoMoreData. A failed readdir also lands here, with its errno as the cause.
    if (entry_ == nullptr) SetError(MakeFileError(kNoMoreData, NoMoreDataKey, prefix_.c_str()));
  }

  const char* GetNarrowName() const override {
    return entry_ != nullptr ? entry_->d_name : nullptr;
  }

  // Most file systems list the type, which saves the lstat.
  EntryType GetType() override {
    // DTTOIF shifts the listed type into mode bits: DT_DIR, 4, becomes 0040000. A type that
    // EntryTypeOf does not know falls through to the lstat.
    if (!Bad() && entry_ != nullptr && !HasStatus()) {
      if (const auto type = EntryTypeOf(DTTOIF(entry_->d_type))) return *type;
    }
    return stat_iterator::GetType();
  }

  void StatFile() override {
    if (Bad()) return;
    if (entry_ == nullptr) return SetError({kReadFailed, ReadFailedKey});
    DoStat(prefix_ + entry_->d_name);
  }

 private:
  const std::string prefix_;
  const Listing listing_;
  const dirent* entry_ = nullptr;
};

// Stands on one entry, as it was when the iterator was made.
class posix_dir::self_iterator final : public stat_iterator {
 public:
  // "/var/log" gives "log". Without a slash, rfind gives npos, and npos + 1 wraps to 0, which
  // keeps the whole path. The name is cut out before the body moves the path away.
  explicit self_iterator(std::string path) : name_(path.substr(path.rfind('/') + 1)) {
    DoStat(std::move(path));
  }

  void Next() override {
    if (!Bad()) SetError(NotSupported());
  }

  const char* GetNarrowName() const override { return name_.empty() ? "/" : name_.c_str(); }

  void StatFile() override {
    if (!Bad() && !HasStatus()) SetError(NotSupported());
  }

 private:
  const std::string name_;
};

std::unique_ptr<dir_iterator> posix_dir::GetIterator() {
  Listing listing(opendir(path_.c_str()));
  if (!listing) {
    SetError(MakeFileError(kOpenFailed, OpenFailedKey, path_.c_str()));
    return nullptr;
  }
  SetError({});
  return std::make_unique<iterator>(GetPrefix(), std::move(listing));
}

std::unique_ptr<dir_iterator> posix_dir::GetIterator(Common::StringView name) {
  auto path = GetPath(name, kOpenFailed);
  return path ? MakeEntryIterator(std::move(*path)) : nullptr;
}

std::unique_ptr<dir_iterator> posix_dir::GetIterator(const file_identifier* identifier) {
  const std::string_view name = the_identifier::NameOf(identifier);
  if (!name.empty()) return MakeEntryIterator(GetPrefix().append(name));
  SetError({kOpenFailed, BadNameKey});
  return nullptr;
}

std::unique_ptr<dir_iterator> posix_dir::GetSelfIterator() { return MakeEntryIterator(path_); }

std::unique_ptr<dir_iterator> posix_dir::MakeEntryIterator(std::string path) {
  auto entry = std::make_unique<self_iterator>(std::move(path));
  // The constructor cannot return its lstat failure, so it is moved from the iterator to this
  // object, and the iterator is dropped.
  SetError(entry->TakeError());
  return Bad() ? nullptr : std::move(entry);
}

int posix_dir::CompareIdentifiers(const file_identifier* a, const file_identifier* b) const {
  // compare may return any int, so the sign is reduced to -1, 0 or 1. Null and foreign identifiers
  // count as empty names: equal to each other and before any named one.
  const int order = the_identifier::NameOf(a).compare(the_identifier::NameOf(b));
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace File
