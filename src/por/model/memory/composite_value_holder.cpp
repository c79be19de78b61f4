#include "por/model/memory/composite_value_holder.h"

#include <algorithm>

#include "por/model/memory/items.h"

namespace Por {
namespace {

using Properties = std::vector<Construction::PropertyPtr>;

// Where the name is or belongs, and whether it is there.
auto Locate(auto& properties, const Title& name) {
  const auto position = std::ranges::lower_bound(properties, name, {}, Detail::kNameOf);
  return std::pair(position, position != properties.end() && (*position)->GetName() == name);
}

template <typename Property>
bool ProcessNamed(const Properties& properties, const Title& name,
                  ItemProcessor<Property>& processor) {
  const auto [position, found] = Locate(properties, name);
  if (found) processor.Process(**position);
  return found;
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

bool CompositeValueHolder::Find(const Title& name,
                                ItemProcessor<const View::Property>& processor) const {
  return ProcessNamed(properties_, name, processor);
}

bool CompositeValueHolder::Find(const Title& name,
                                ItemProcessor<Modification::Property>& processor) {
  return ProcessNamed(properties_, name, processor);
}

bool CompositeValueHolder::Find(const Title& name,
                                ItemProcessor<Construction::Property>& processor) {
  return ProcessNamed(properties_, name, processor);
}

PropertyIterator<const View::Property> CompositeValueHolder::GetIterator() const {
  return IndexCursor<const View::Property>::Begin(properties_);
}

PropertyIterator<Construction::Property> CompositeValueHolder::GetIterator() {
  return IndexCursor<Construction::Property>::Begin(properties_);
}

void CompositeValueHolder::Set(Construction::PropertyPtr property) {
  Detail::CheckNotNull(property);
  // A copy arrives in name order; sparing it the search keeps copying linear.
  if (properties_.empty() || properties_.back()->GetName() < property->GetName()) {
    properties_.push_back(std::move(property));
  } else if (const auto [position, found] = Locate(properties_, property->GetName()); found) {
    *position = std::move(property);
  } else {
    properties_.insert(position, std::move(property));
  }
}

void CompositeValueHolder::Remove(const Title& name) {
  const auto [position, found] = Locate(properties_, name);
  if (found) properties_.erase(position);
}

}  // namespace Por
