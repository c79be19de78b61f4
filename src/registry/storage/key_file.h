#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "registry/storage/file_accessor.h"

namespace Common::Registry {

// The working copy of one key file. A file that cannot be read or parsed gives an empty key, and
// stays as it is until something is changed.
//
// The items of many nodes share it, so its elements are touched only under its lock, which is taken
// after those of the nodes.
// Any thread may use it: Flush takes the lock itself, and the rest is used under a lock from Lock
// or LockForChange.
class KeyFile {
 public:
  enum class Origin {
    Listed,
    Created,  // Is written even when nothing is put into it.
    Foreign,  // Not named like a key file. Is replaced only when it parses.
  };

  KeyFile(std::unique_ptr<FileAccessor> accessor, StringView name, Origin origin);

  Xml::XmlElement& GetRoot() { return *currentXmlData_; }
  std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }
  std::unique_lock<std::mutex> LockForChange();

  // Both need the lock. A removed element lives on without a parent, for those who point at it.
  void Remove(Xml::XmlElement& element);
  std::size_t CountRemoved() const { return removed_.size(); }

  // Merges the changes into what the file holds by now. Tries once for each batch of changes.
  Error Flush();

 private:
  Error Merge(const FileAccessor::Content& onDisk, Xml::XmlDocument& merged) const;

  const std::unique_ptr<FileAccessor> accessor_;
  const String name_;
  const Origin origin_;
  std::mutex mutex_;
  Xml::XmlDocument originalXmlData_;  // Null when the file was not read.
  const Xml::XmlDocument currentXmlData_;
  std::vector<Xml::XmlDocument> removed_;
  bool modified_;
};

}  // namespace Common::Registry
