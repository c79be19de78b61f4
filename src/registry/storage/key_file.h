#pragma once

#include <memory>
#include <vector>

#include "common/thread/lock.h"
#include "registry/storage/file_accessor.h"

namespace Common::Registry {

// The working copy of one key file. A file that cannot be read or parsed gives an empty key, and
// stays as it is until something is changed.
//
// The items of many nodes share it, so its elements are touched only under its lock, which is taken
// after those of the nodes.
// Any thread may use it: Flush takes the lock itself, and the rest is used under a lock from Lock
// or LockForChange. The check sees the file locked by their caller, to whom they hand the lock.
class KeyFile {
 public:
  enum class Origin {
    Listed,
    Created,  // Is written even when nothing is put into it.
    Foreign,  // Not named like a key file. Is replaced only when it parses.
  };

  KeyFile(std::unique_ptr<FileAccessor> accessor, StringView name, Origin origin);

  Xml::XmlElement& GetRoot() { return *currentXmlData_; }
  UniqueLock<PlainMutex> Lock() ZQM_ACQUIRE(mutex_) ZQM_NO_THREAD_SAFETY_ANALYSIS {
    return UniqueLock(mutex_);
  }
  UniqueLock<PlainMutex> LockForChange() ZQM_ACQUIRE(mutex_) ZQM_NO_THREAD_SAFETY_ANALYSIS;

  // Both need the lock. A removed element lives on without a parent, for those who point at it.
  // Names the lock for the annotations of those who work under it.
  const PlainMutex& GetMutex() const ZQM_RETURN_CAPABILITY(mutex_) { return mutex_; }

  void Remove(Xml::XmlElement& element) ZQM_REQUIRES(mutex_);
  std::size_t CountRemoved() const ZQM_REQUIRES(mutex_) { return removed_.size(); }

  // Merges the changes into what the file holds by now. Tries once for each batch of changes.
  Error Flush();

 private:
  // Called back by the accessor inside Flush, which holds the lock.
  Error Merge(const FileAccessor::Content& onDisk, Xml::XmlDocument& merged) const
      ZQM_REQUIRES(mutex_);

  const std::unique_ptr<FileAccessor> accessor_;
  const String name_;
  const Origin origin_;
  PlainMutex mutex_;
  Xml::XmlDocument originalXmlData_ ZQM_GUARDED_BY(mutex_);  // Null when the file was not read.
  const Xml::XmlDocument currentXmlData_;
  std::vector<Xml::XmlDocument> removed_ ZQM_GUARDED_BY(mutex_);
  bool modified_ ZQM_GUARDED_BY(mutex_);
};

}  // namespace Common::Registry
