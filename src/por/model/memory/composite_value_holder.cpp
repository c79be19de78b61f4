#include "por/model/memory/composite_value_holder.h"

#include <algorithm>
#include <cstring>

#include "por/model/memory/items.h"

namespace Por {
namespace {

using Properties = std::vector<Construction::PropertyPtr>;

// Room for one more, growing as push_back would.
void MakeRoomForOne(auto& items) {
  if (items.size() == items.capacity()) items.reserve(std::max<std::size_t>(1, 2 * items.size()));
}

template <typename Property>
class IndexCursor final : public PropertyIterator<Property>::Cursor {
 public:
  static PropertyIterator<Property> Begin(const Properties& properties) {
    return PropertyIterator<Property>(std::make_shared<IndexCursor>(properties));
  }

  explicit IndexCursor(const Properties& properties) : properties_(properties) {}

  Property& GetCurrent() const override {
    Detail::CheckOutOfRange(position_, properties_.size());
    return *properties_[position_];
  }
  void Advance() override {
    if (IsValid()) ++position_;
  }
  bool IsValid() const override { return position_ < properties_.size(); }

 private:
  const Properties& properties_;
  std::size_t position_ = 0;
};

}  // namespace

void CompositeValueHolder::ForEach(ItemProcessor<const View::Property>& processor) const {
  Detail::ProcessAll(properties_, processor);
}

void CompositeValueHolder::ForEach(ItemProcessor<Modification::Property>& processor) {
  Detail::ProcessAll(properties_, processor);
}

void CompositeValueHolder::ForEach(ItemProcessor<Construction::Property>& processor) {
  Detail::ProcessAll(properties_, processor);
}

CompositeValueHolder::Name::Name(const char* name) : prefix(0), text(name) {
  for (int at = 0; at < 8 && name[at] != '\0'; ++at) {
    prefix |= std::uint64_t{static_cast<unsigned char>(name[at])} << (56 - 8 * at);
  }
}

std::pair<std::size_t, bool> CompositeValueHolder::Locate(const Title& name) const {
  // As titles compare, by strcmp: the prefixes decide unless they are the same, and a prefix that
  // ends in zero holds all of its name.
  const Name wanted(name.GetText());
  const auto compare = [&wanted](const Name& other) {
    if (other.prefix != wanted.prefix) return other.prefix < wanted.prefix ? -1 : 1;
    if ((other.prefix & 0xFF) == 0) return 0;
    return std::strcmp(other.text + 8, wanted.text + 8);
  };
  const auto position = std::ranges::partition_point(
      names_, [&compare](const Name& other) { return compare(other) < 0; });
  const auto at = static_cast<std::size_t>(position - names_.begin());
  return {at, position != names_.end() && compare(*position) == 0};
}

bool CompositeValueHolder::Find(const Title& name,
                                ItemProcessor<const View::Property>& processor) const {
  const auto [at, found] = Locate(name);
  if (found) processor.Process(*properties_[at]);
  return found;
}

bool CompositeValueHolder::Find(const Title& name,
                                ItemProcessor<Modification::Property>& processor) {
  const auto [at, found] = Locate(name);
  if (found) processor.Process(*properties_[at]);
  return found;
}

bool CompositeValueHolder::Find(const Title& name,
                                ItemProcessor<Construction::Property>& processor) {
  const auto [at, found] = Locate(name);
  if (found) processor.Process(*properties_[at]);
  return found;
}

PropertyIterator<const View::Property> CompositeValueHolder::GetIterator() const {
  return IndexCursor<const View::Property>::Begin(properties_);
}

PropertyIterator<Construction::Property> CompositeValueHolder::GetIterator() {
  return IndexCursor<Construction::Property>::Begin(properties_);
}

void CompositeValueHolder::Set(Construction::PropertyPtr property) {
  Detail::CheckNotNull(property);
  // The property owns the text, which stays where it is while the property lives.
  const Name name(property->GetName().GetText());
  // Both have room before either changes, so that they stay alike.
  MakeRoomForOne(properties_);
  MakeRoomForOne(names_);
  // A copy arrives in name order; sparing it the search keeps copying linear.
  if (properties_.empty() || properties_.back()->GetName() < property->GetName()) {
    properties_.push_back(std::move(property));
    names_.push_back(name);
  } else if (const auto [at, found] = Locate(property->GetName()); found) {
    properties_[at] = std::move(property);
    names_[at] = name;
  } else {
    const auto offset = static_cast<std::ptrdiff_t>(at);
    properties_.insert(properties_.begin() + offset, std::move(property));
    names_.insert(names_.begin() + offset, name);
  }
}

void CompositeValueHolder::Remove(const Title& name) {
  const auto [at, found] = Locate(name);
  if (!found) return;
  const auto offset = static_cast<std::ptrdiff_t>(at);
  properties_.erase(properties_.begin() + offset);
  names_.erase(names_.begin() + offset);
}

}  // namespace Por
