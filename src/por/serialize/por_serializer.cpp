#include "por/serialize/por_serializer.h"

#include <optional>
#include <utility>
#include <vector>

#include "common/text/utf8.h"
#include "por/ops/copy.h"
#include "por/ops/traits.h"
#include "por/serialize/layout.h"
#include "por/serialize/processing_node.h"

namespace Por::Serialization {
namespace {

using namespace ::Serialization;
using Construction::UnitPtr;

class PORSerializer final : public PorAwareSerializer {
 public:
  PORSerializer(const Construction::UnitFactory& factory, UnitPtr& result)
      : factory_(factory), result_(result) {
    RegisterInterface<PorAwareSerializer>(this);
    Push(kMakeBridgeNode, {});
  }

  void WriteValue(const SubjectInfo& subject, bool value) override { Write(subject, value); }
  void WriteValue(const SubjectInfo& subject, Byte value) override { Write(subject, value); }
  void WriteValue(const SubjectInfo& subject, DWord value) override { Write(subject, value); }
  void WriteValue(const SubjectInfo& subject, double value) override { Write(subject, value); }
  void WriteValue(const SubjectInfo& subject, QWord value) override { Write(subject, value); }
  void WriteValue(const SubjectInfo& subject, SDWord value) override { Write(subject, value); }
  void WriteValue(const SubjectInfo& subject, SQWord value) override { Write(subject, value); }
  void WriteValue(const SubjectInfo& subject, SWord value) override { Write(subject, value); }
  void WriteValue(const SubjectInfo& subject, Word value) override { Write(subject, value); }
  void WriteValue(const SubjectInfo& subject, const Common::Guid& value) override {
    Write(subject, value);
  }
  void WriteValue(const SubjectInfo& subject, const Common::Error& value) override {
    Write(subject, value);
  }
  void WriteValue(const SubjectInfo& subject, const Common::String& value) override {
    Write(subject, value);
  }
  void WriteValue(const SubjectInfo& subject, const Blob& value) override { Write(subject, value); }
  void WriteValue(const SubjectInfo& subject, const std::string& value) override {
    Write(subject, Common::ToUtf16String(value));
  }
  void WriteValue(const SubjectInfo& subject, const SharedBlob& value) override {
    Write(subject, Blob(value.Bytes.get(), value.Bytes.get() + value.Size));
  }

  void WriteUnit(const SubjectInfo& subject, const View::Unit* unit) override {
    if (unit != nullptr) return Attach(subject, Util::CopyUnit(*unit, factory_));
    UnitPtr empty = factory_.CreateNil();
    Util::AddTrait(*empty, kEmptyTrait, factory_);
    Attach(subject, std::move(empty));
  }

  void GetMetaInfo(std::vector<MetaInfoTrait>& list) override { list.clear(); }
  SharedBlob GetBlob() override { return {}; }

  SubjectInfo GetCurrentSubject() override {
    return pending_.value_or(nodes_.back()->GetSubject());
  }

  void BeginSubject(const SubjectInfo& subject) override {
    if (const NodeMaker make = FindStructuralNodeMaker(subject.Name)) {
      SettlePending(kMakeBridgeNode);
      Push(make, subject);
    } else {
      SettlePending(kMakeCompositeNode);
      pending_ = subject;
    }
  }

  void EndSubject(const SubjectInfo&) override {
    SettlePending(kMakeCompositeNode);
    if (!AtTopLevel()) {
      nodes_.back()->Finalize(*nodes_[nodes_.size() - 2]);
      nodes_.pop_back();
    }
    if (AtTopLevel()) result_ = nodes_.front()->ReleaseUnit();
  }

  void SetContextValue(std::uint64_t value) override { contextValue_ = value; }
  std::uint64_t GetContextValue() override { return contextValue_; }

 private:
  template <PlainType T>
  void Write(const SubjectInfo& subject, const T& value) {
    Attach(subject, factory_.Create(value));
  }

  void Attach(const SubjectInfo& subject, UnitPtr unit) {
    AddSubjectTraits(*unit, subject, factory_);
    SettlePending(subject.Name.empty() ? kMakeBridgeNode : kMakeCompositeNode);
    if (AtTopLevel()) {
      result_ = std::move(unit);
    } else {
      nodes_.back()->Process(subject, std::move(unit));
    }
  }

  void SettlePending(NodeMaker make) {
    if (!pending_) return;
    Push(make, *pending_);
    pending_.reset();
  }

  void Push(NodeMaker make, const SubjectInfo& subject) {
    nodes_.push_back(make(subject, factory_));
  }

  bool AtTopLevel() const { return nodes_.size() == 1; }

  const Construction::UnitFactory& factory_;
  UnitPtr& result_;
  // The node of the top level, then those of the open subjects.
  std::vector<std::unique_ptr<ProcessingNode>> nodes_;
  // The innermost subject, until its first content tells which node it needs.
  std::optional<SubjectInfo> pending_;
  std::uint64_t contextValue_ = 0;
};

}  // namespace

std::unique_ptr<PorAwareSerializer> CreatePORSerializer(const Construction::UnitFactory& factory,
                                                        UnitPtr& result) {
  result.reset();
  return std::make_unique<PORSerializer>(factory, result);
}

}  // namespace Por::Serialization
