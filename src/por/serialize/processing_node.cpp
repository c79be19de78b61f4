#include "por/serialize/processing_node.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/diagnostics/assert.h"
#include "common/text/format_message.h"
#include "por/errors.h"
#include "por/handle/unit.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"
#include "por/serialize/layout.h"
#include "por/serialize/messages.h"

namespace Por::Serialization {
namespace {

using namespace ::Serialization;
using Construction::UnitFactory;
using Construction::UnitPtr;

class BridgeNode final : public ProcessingNode {
 public:
  using ProcessingNode::ProcessingNode;

  void Process(const SubjectInfo&, UnitPtr unit) override { unit_ = std::move(unit); }
  UnitPtr ReleaseUnit() override { return std::move(unit_); }

 private:
  UnitPtr unit_;
};

class CompositeNode final : public ProcessingNode {
 public:
  using ProcessingNode::ProcessingNode;

  void Process(const SubjectInfo& content, UnitPtr unit) override {
    fields_.push_back({content.Name, std::move(unit)});
  }

  UnitPtr ReleaseUnit() override {
    std::vector<Field> fields = std::exchange(fields_, {});
    if (UnitPtr object = ReleasePolymorphicObject(fields)) return object;
    UnitPtr composite = factory_.CreateComposite();
    for (Field& field : fields) {
      Util::AddProperty(*composite, field.name, std::move(field.unit), factory_);
    }
    return composite;
  }

 private:
  struct Field {
    std::string name;
    UnitPtr unit;
  };

  // Null unless the fields are just a class identifier and a composite object.
  UnitPtr ReleasePolymorphicObject(std::vector<Field>& fields) const {
    if (fields.size() != 2) return nullptr;
    const auto classId = std::ranges::find(fields, kClassIdSubject, &Field::name);
    const auto object = std::ranges::find(fields, kObjectSubject, &Field::name);
    if (classId == fields.end() || object == fields.end() || !Util::IsComposite(*object->unit)) {
      return nullptr;
    }
    Util::AddTrait(*object->unit, kPolymorphTrait, std::move(classId->unit), factory_);
    return std::move(object->unit);
  }

  std::vector<Field> fields_;
};

// A node whose unit names the subject in a trait.
class StructuralNode : public ProcessingNode {
 public:
  using ProcessingNode::ProcessingNode;

 protected:
  // No unit counts as nil.
  UnitPtr Marked(UnitPtr unit, const Title& marker) const {
    if (unit == nullptr) unit = factory_.CreateNil();
    Util::AddTrait(*unit, marker, MakeStringUnit(subject_.Name, factory_), factory_);
    return unit;
  }

  Common::Error UnexpectedContent(const Common::MessageKey& key, const SubjectInfo& content,
                                  Common::LineTag where = Common::LineTag::Here()) const {
    return {kSerializerFailed, Common::FormatMessage(key, subject_.Name, content.Name), where};
  }
};

class ContainerNode final : public StructuralNode {
 public:
  using StructuralNode::StructuralNode;

  void Process(const SubjectInfo&, UnitPtr unit) override { elements_.push_back(std::move(unit)); }

  UnitPtr ReleaseUnit() override {
    UnitPtr array = Marked(factory_.CreateArray(), kContainerTrait);
    Construction::ArrayValue& value = AccessArray(*array);
    for (UnitPtr& element : std::exchange(elements_, {})) value.PushBack(std::move(element));
    return array;
  }

 private:
  std::vector<UnitPtr> elements_;
};

class RawPtrNode final : public StructuralNode {
 public:
  using StructuralNode::StructuralNode;

  void Process(const SubjectInfo& content, UnitPtr unit) override {
    if (content.Name == kPtrMarkSubject) {
      mark_ = std::move(unit);
    } else if (content.Name == kPtrValueSubject) {
      value_ = std::move(unit);
    } else {
      throw UnexpectedContent(UnexpectedPointerContentKey, content);
    }
  }

  UnitPtr ReleaseUnit() override {
    UnitPtr unit = Marked(std::move(value_), kReferenceTrait);
    Util::AddTrait(*unit, kPtrMarkSubject, std::move(mark_), factory_);
    return unit;
  }

 private:
  UnitPtr mark_;
  UnitPtr value_;
};

class SmartPtrNode final : public StructuralNode {
 public:
  using StructuralNode::StructuralNode;

  void Process(const SubjectInfo& content, UnitPtr unit) override {
    (content.Name == kClassIdSubject ? classId_ : value_) = std::move(unit);
  }

  UnitPtr ReleaseUnit() override {
    UnitPtr unit = Marked(std::move(value_), kReferenceTrait);
    if (classId_ != nullptr) Util::AddTrait(*unit, kPolymorphTrait, std::move(classId_), factory_);
    return unit;
  }

 private:
  UnitPtr classId_;
  UnitPtr value_;
};

class OptionalTypeNode final : public StructuralNode {
 public:
  using StructuralNode::StructuralNode;

  void Process(const SubjectInfo& content, UnitPtr unit) override {
    if (content.Name == kIsNullSubject || content.Name == kIsInitSubject) {
      flagName_ = content.Name;
      flag_ = std::move(unit);
    } else if (content.Name == kValueSubject) {
      value_ = Util::HasTrait(*unit, kOptionalTrait) ? Wrap(std::move(unit)) : std::move(unit);
    } else {
      throw UnexpectedContent(UnexpectedOptionalContentKey, content);
    }
  }

  UnitPtr ReleaseUnit() override {
    UnitPtr unit = Marked(std::move(value_), kOptionalTrait);
    Util::AddTrait(*unit, flagName_, std::move(flag_), factory_);
    return unit;
  }

 private:
  // On one unit, the flags of two optionals could not be told apart.
  UnitPtr Wrap(UnitPtr inner) const {
    UnitPtr wrapper = factory_.CreateComposite();
    Util::AddProperty(*wrapper, kValueSubject, std::move(inner), factory_);
    Util::AddTrait(*wrapper, kRecursiveTrait, factory_);
    return wrapper;
  }

  Title flagName_;
  UnitPtr flag_;
  UnitPtr value_;
};

template <typename Node>
std::unique_ptr<ProcessingNode> Make(const SubjectInfo& subject, const UnitFactory& factory) {
  return std::make_unique<Node>(subject, factory);
}

// Null for an unknown type, which the factory then refuses.
UnitPtr MakeTraitValue(const MetaInfoTrait& entry, const UnitFactory& factory) {
  const std::string_view type = Common::ViewOf(entry.Type);
  if (type == kStringValue) return MakeStringUnit(Common::ViewOf(entry.Value), factory);
  if (type == kNilValue) return factory.CreateNil();
  ZQM_ASSERT(false && "Unknown trait value type!");
  return nullptr;
}

}  // namespace

constinit const NodeMaker kMakeBridgeNode = Make<BridgeNode>;
constinit const NodeMaker kMakeCompositeNode = Make<CompositeNode>;

NodeMaker FindStructuralNodeMaker(std::string_view name) {
  static constexpr std::pair<std::string_view, NodeMaker> kMakers[] = {
      {kVectorSubject, Make<ContainerNode>},
      {kMapSubject, Make<ContainerNode>},
      {kMultimapSubject, Make<ContainerNode>},
      {kSetSubject, Make<ContainerNode>},
      {kListSubject, Make<ContainerNode>},
      {kRawPtrSubject, Make<RawPtrNode>},
      {kSharedPtrSubject, Make<SmartPtrNode>},
      {kAutoPtrSubject, Make<SmartPtrNode>},
      {kOptionalTypeSubject, Make<OptionalTypeNode>},
      {kOptionalSubject, Make<OptionalTypeNode>},
      {kCheckedTypeSubject, Make<OptionalTypeNode>},
  };
  for (const auto& [structuralName, make] : kMakers) {
    if (name == structuralName) return make;
  }
  return nullptr;
}

void ProcessingNode::Finalize(ProcessingNode& parent) {
  UnitPtr unit = ReleaseUnit();
  if (unit == nullptr) {
    throw Common::Error(kSerializerFailed,
                        Common::FormatMessage(SubjectWithoutContentKey, subject_.Name));
  }
  AddSubjectTraits(*unit, subject_, factory_);
  parent.Process(subject_, std::move(unit));
}

void AddSubjectTraits(Construction::Unit& unit, const SubjectInfo& subject,
                      const UnitFactory& factory) {
  if (subject.Version != 0) {
    Util::AddTrait(unit, kVersionTrait, factory.CreateQWord(subject.Version), factory);
  }
  for (const auto* list : {subject.MetaInfo.get(), subject.AdditionalMetaInfo.get()}) {
    if (list == nullptr) continue;
    for (const MetaInfoTrait& entry : *list) {
      Util::AddTrait(unit, Common::ViewOf(entry.Name), MakeTraitValue(entry, factory), factory);
    }
  }
}

}  // namespace Por::Serialization
