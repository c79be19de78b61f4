#include "registry/items/file_item.h"

#include <algorithm>
#include <exception>

#include "common/diagnostics/assert.h"
#include "common/text/utf8.h"
#include "registry/errors.h"
#include "registry/messages.h"
#include "registry/storage/key_document.h"

namespace Common::Registry {
namespace {

using Xml::XmlElement;

// One element of a key file: the root, a key or a value.
class TagItem : public Item, ItemProps {
 public:
  TagItem(KeyFile& file, XmlElement& element, int depth)
      : file_(file), element_(element), depth_(depth) {}

  std::unique_ptr<ItemIterator> CreateIterator() override {
    return std::make_unique<Iterator>(*this);
  }

  ItemProps* GetProps() override { return this; }

  Error CreateSubitem(Sort sort, StringView name, std::unique_ptr<Item>& item) override {
    // The file could be written, but never read again.
    if (depth_ >= Xml::kMaxDepth) return {kNotAllowed, TooDeepKey};
    const auto lock = file_.LockForChange();
    item = MakeChild(AddNamedElement(element_, sort == Sort::Value ? kValueTag : kKeyTag, name));
    return {};
  }

  Error Flush() override { return file_.Flush(); }

 private:
  // Remembers the element itself, since its place changes when siblings go.
  class Iterator final : public ItemIterator {
   public:
    explicit Iterator(TagItem& owner) : owner_(owner) {
      const auto lock = owner_.file_.Lock();
      MoveTo(0);
    }

    bool IsValid() override { return current_ != nullptr; }

    void Next() override {
      const auto lock = owner_.file_.Lock();
      // Children are only appended, so the current one can only have moved to the front.
      const auto& children = owner_.element_.Children;
      std::size_t next = std::min(index_ + 1, children.size());
      while (next > 0 && children[next - 1].get() != current_) --next;
      MoveTo(next > 0 ? next : PlaceOfRemoved());
    }

    String GetName() override {
      const auto lock = owner_.file_.Lock();
      return Xml::GetAttribute(*current_, kNameAttribute);
    }

    Sort GetSort() override { return current_->Name == kValueTag ? Sort::Value : Sort::Key; }

    bool IsGone() override {
      const auto lock = owner_.file_.Lock();
      return current_->Parent == nullptr;
    }

    Error Open(std::unique_ptr<Item>& item) override {
      item = owner_.MakeChild(*current_);
      return {};
    }

    Error Delete() override {
      const auto lock = owner_.file_.LockForChange();
      owner_.file_.Remove(*current_);
      return {};
    }

   private:
    // Where the removed element's follower may stand. Each removal in the file since the iterator
    // moved can have shifted it by one; going back that far may repeat a child but skips none.
    std::size_t PlaceOfRemoved() const ZQM_REQUIRES(owner_.file_.GetMutex()) {
      return index_ - std::min(index_, owner_.file_.CountRemoved() - removedBefore_ - 1);
    }

    void MoveTo(std::size_t index) ZQM_REQUIRES(owner_.file_.GetMutex()) {
      const auto& children = owner_.element_.Children;
      index_ = index;
      current_ = index < children.size() ? children[index].get() : nullptr;
      removedBefore_ = owner_.file_.CountRemoved();
    }

    TagItem& owner_;
    XmlElement* current_ = nullptr;
    std::size_t index_ = 0;
    std::size_t removedBefore_ = 0;
  };

  std::unique_ptr<Item> MakeChild(XmlElement& child) {
    return std::make_unique<TagItem>(file_, child, depth_ + 1);
  }

  String GetProperty(std::string_view name) override {
    const auto lock = file_.Lock();
    return Xml::GetAttribute(element_, name);
  }

  String GetText() override {
    const auto lock = file_.Lock();
    return element_.Text.front();
  }

  void Set(std::string_view property, StringView value, StringView text) override {
    const auto lock = file_.LockForChange();
    Xml::SetAttribute(element_, property, value);
    element_.Text.front() = text;
  }

  KeyFile& file_;
  XmlElement& element_;
  const int depth_;
};

class FileItem final : public TagItem {
 public:
  explicit FileItem(std::unique_ptr<KeyFile> file)
      : TagItem(*file, file->GetRoot(), 1), ownedFile_(std::move(file)) {}

  ~FileItem() override {
    if (deleted_) return;
    try {
      if (const Error error = ownedFile_->Flush(); error.IsFailure()) {
        ReportLoss(ConvertToUtf8(error.GetText()).c_str());
      }
    } catch (const std::exception& exception) {
      ReportLoss(exception.what());
    }
  }

  void MarkDeleted() override { deleted_ = true; }

 private:
  static void ReportLoss(const char* reason) {
    SafeAssertHandler("the key file is written back", __FILE__, __LINE__, reason);
  }

  const std::unique_ptr<KeyFile> ownedFile_;
  bool deleted_ = false;
};

}  // namespace

std::unique_ptr<Item> MakeFileItem(std::unique_ptr<FileAccessor> accessor, StringView name,
                                   KeyFile::Origin origin) {
  return std::make_unique<FileItem>(std::make_unique<KeyFile>(std::move(accessor), name, origin));
}

}  // namespace Common::Registry
