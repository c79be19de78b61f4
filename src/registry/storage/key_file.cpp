#include "registry/storage/key_file.h"

#include <utility>

#include "common/diagnostics/assert.h"
#include "common/thread/lock.h"
#include "registry/errors.h"
#include "registry/messages.h"
#include "registry/storage/key_document.h"

namespace Common::Registry {

KeyFile::KeyFile(std::unique_ptr<FileAccessor> accessor, StringView name, Origin origin)
    : accessor_(std::move(accessor)),
      name_(name),
      origin_(origin),
      originalXmlData_(accessor_->Read()),
      currentXmlData_(originalXmlData_ ? CopyTree(*originalXmlData_) : NewRegistryDocument(name)),
      modified_(origin == Origin::Created && !originalXmlData_) {
  ZQM_ASSERT(GetAttribute(*currentXmlData_, kNameAttribute) == name);
}

UniqueLock<PlainMutex> KeyFile::LockForChange() {
  auto lock = Lock();
  modified_ = true;
  return lock;
}

void KeyFile::Remove(Xml::XmlElement& element) {
  removed_.push_back(RemoveChild(*element.Parent, &element));
}

Error KeyFile::Flush() {
  const auto lock = Lock();
  if (!std::exchange(modified_, false)) return {};
  if (origin_ == Origin::Foreign && !originalXmlData_) return {kNotAllowed, ForeignFileKey};
  Error error = accessor_->Rewrite(std::bind_front(&KeyFile::Merge, this));
  if (error.IsSuccess()) originalXmlData_ = CopyTree(*currentXmlData_);
  return error;
}

Error KeyFile::Merge(const FileAccessor::Content& onDisk, Xml::XmlDocument& merged) const {
  MergeEntry versions{originalXmlData_.get(), currentXmlData_.get(), onDisk.document.get()};
  if (!onDisk.document && !onDisk.isEmpty) {
    if (origin_ == Origin::Foreign) return {kNotAllowed, ForeignFileKey};
    // Damage is not another writer's wish to delete everything.
    versions.OnDiskData = versions.OriginalData;
  }
  merged = NewRegistryDocument(name_);
  SerializeRegistryTree(versions, *merged);
  return {};
}

}  // namespace Common::Registry
