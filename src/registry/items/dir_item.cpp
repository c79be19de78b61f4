#include "registry/items/dir_item.h"

#include <optional>

#include "common/text/strings.h"
#include "common/thread/lock.h"
#include "registry/errors.h"
#include "registry/items/file_item.h"
#include "registry/messages.h"

namespace Common::Registry {
namespace {

class CommonDirItem final : public Item {
 public:
  CommonDirItem(std::unique_ptr<File::rio_dir> dir, StorageLocation location)
      : dir_(std::move(dir)), location_(std::move(location)) {}

  std::unique_ptr<ItemIterator> CreateIterator() override {
    return std::make_unique<Iterator>(*this);
  }

  Error CreateSubitem(Sort sort, StringView name, std::unique_ptr<Item>& item) override {
    if (sort == Sort::Value) return {kNotAllowed, ValueOutsideKeyKey};
    if (name.find(u'/') != StringView::npos) return {kNotAllowed, SlashInNameKey};
    const String fileName = location_.prefix + String(name) + location_.suffix;
    item = MakeFileItem(Access(fileName), name, KeyFile::Origin::Created);
    return {};
  }

 private:
  class Iterator final : public ItemIterator {
   public:
    explicit Iterator(CommonDirItem& owner) : owner_(owner), listing_(owner.dir_->GetIterator()) {}

    bool IsValid() override { return listing_ && !listing_->Bad(); }
    void Next() override { listing_->Next(); }
    String GetName() override { return String(KeyName().value_or(listing_->GetName())); }

    Error Open(std::unique_ptr<Item>& item) override {
      item = MakeFileItem(owner_.Access(listing_->GetName()), GetName(),
                          KeyName() ? KeyFile::Origin::Listed : KeyFile::Origin::Foreign);
      return {};
    }

    Error Delete() override { return owner_.Access(listing_->GetName())->Remove(); }

   private:
    // Nothing when the entry lacks the prefix or the suffix.
    std::optional<StringView> KeyName() {
      const StorageLocation& location = owner_.location_;
      StringView name = listing_->GetName();
      if (!name.starts_with(location.prefix)) return std::nullopt;
      name.remove_prefix(location.prefix.size());
      if (!name.ends_with(location.suffix)) return std::nullopt;
      name.remove_suffix(location.suffix.size());
      return name;
    }

    CommonDirItem& owner_;
    const std::unique_ptr<File::dir_iterator> listing_;
  };

  std::unique_ptr<FileAccessor> Access(StringView fileName) {
    return std::make_unique<FileAccessor>(dir_->OpenDir(u"."), fileName);
  }

  const std::unique_ptr<File::rio_dir> dir_;
  const StorageLocation location_;
};

class CommonDirItemFab final : public ItemFab {
 public:
  explicit CommonDirItemFab(std::unique_ptr<File::rio_dir> base) : base_(std::move(base)) {}

  Error Create(const StorageLocation& location, std::unique_ptr<Item>& item) override {
    auto dir = OpenBase();
    for (const StringView part : Split(location.directory, u'/')) {
      if (dir && !part.empty()) dir = dir->OpenDir(part);
    }
    if (!dir) return {kStorageUnavailable, StorageUnavailableKey};
    Error error = File::CreateDirectoryChain(*dir, nullptr);
    if (error.IsSuccess()) item = std::make_unique<CommonDirItem>(std::move(dir), location);
    return error;
  }

 private:
  std::unique_ptr<File::rio_dir> OpenBase() {
    const ScopedLock lock(mutex_);
    return base_->OpenDir(u".");
  }

  PlainMutex mutex_;  // Several nodes share the factory, and a directory serves one thread.
  const std::unique_ptr<File::rio_dir> base_ ZQM_PT_GUARDED_BY(mutex_);
};

}  // namespace

std::unique_ptr<ItemFab> MakeCommonDirItemFab(std::unique_ptr<File::rio_dir> base) {
  return std::make_unique<CommonDirItemFab>(std::move(base));
}

}  // namespace Common::Registry
