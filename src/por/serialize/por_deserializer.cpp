#include "por/serialize/por_deserializer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "por/errors.h"
#include "por/handle/value_getter.h"
#include "por/ops/copy.h"
#include "por/ops/traits.h"
#include "por/serialize/layout.h"
#include "por/serialize/messages.h"
#include "por/serialize/reader_node.h"

namespace Por::Serialization {
namespace {

using namespace ::Serialization;

class PORDeserializer final : public PorAwareDeserializer {
 public:
  PORDeserializer(const View::Unit& root, std::uint64_t defaultVersion,
                  const Construction::UnitFactory& factory)
      : root_(root), defaultVersion_(defaultVersion), factory_(factory) {
    RegisterInterface<PorAwareDeserializer>(this);
  }

  void ReadValue(const SubjectInfo& subject, bool& value) override { Read(subject, value); }
  void ReadValue(const SubjectInfo& subject, Byte& value) override { Read(subject, value); }
  void ReadValue(const SubjectInfo& subject, DWord& value) override { Read(subject, value); }
  void ReadValue(const SubjectInfo& subject, double& value) override { Read(subject, value); }
  void ReadValue(const SubjectInfo& subject, QWord& value) override { Read(subject, value); }
  void ReadValue(const SubjectInfo& subject, SDWord& value) override { Read(subject, value); }
  void ReadValue(const SubjectInfo& subject, SQWord& value) override { Read(subject, value); }
  void ReadValue(const SubjectInfo& subject, SWord& value) override { Read(subject, value); }
  void ReadValue(const SubjectInfo& subject, Word& value) override { Read(subject, value); }
  void ReadValue(const SubjectInfo& subject, Common::Guid& value) override { Read(subject, value); }
  void ReadValue(const SubjectInfo& subject, Common::Error& value) override {
    Read(subject, value);
  }
  void ReadValue(const SubjectInfo& subject, Common::String& value) override {
    Read(subject, value);
  }
  void ReadValue(const SubjectInfo& subject, Blob& value) override { Read(subject, value); }
  void ReadValue(const SubjectInfo& subject, std::string& value) override {
    value = Util::GetText(AcquireUnit(subject));
  }
  void ReadValue(const SubjectInfo& subject, SharedBlob& value) override {
    const Blob& bytes = Util::GetValue<Blob>(AcquireUnit(subject));
    value = {bytes.empty() ? nullptr : std::make_shared<unsigned char[]>(bytes.size()),
             bytes.size()};
    std::ranges::copy(bytes, value.Bytes.get());
  }

  void ReadUnit(const SubjectInfo& subject, Construction::UnitPtr& unit) override {
    const View::Unit& stored = AcquireUnit(subject);
    unit = Util::HasTrait(stored, kEmptyTrait) ? nullptr : Util::CopyUnit(stored, factory_);
  }

  const Construction::UnitFactory& GetUnitFactory() const override { return factory_; }

  SubjectInfo GetCurrentSubject() override {
    RequireOpenSubject();
    ReaderNode& top = nodes_.back();
    if (top.ItemIndex < top.ItemCount) return {kItemSubject};
    if (!std::exchange(top.ClassIdReported, true) && Util::HasTrait(*top.Unit, kPolymorphTrait)) {
      return {kClassIdSubject};
    }
    return top.Subject;
  }

  void BeginSubject(const SubjectInfo& subject) override {
    nodes_.push_back(nodes_.empty() ? ReaderNode{&root_, subject, subject.Name}
                                    : ResolveSubject(subject, nodes_.back()));
  }

  void EndSubject(const SubjectInfo&) override {
    RequireOpenSubject();
    nodes_.pop_back();
  }

  std::uint64_t GetSubjectVersion() override {
    const View::Unit* version =
        nodes_.empty() ? nullptr : FindFirstTrait(*nodes_.back().Unit, kVersionTrait);
    return version != nullptr ? Util::GetValueOr(*version, defaultVersion_) : defaultVersion_;
  }

 private:
  template <PlainType T>
  void Read(const SubjectInfo& subject, T& value) {
    value = Util::GetValue<T>(AcquireUnit(subject));
  }

  const View::Unit& AcquireUnit(const SubjectInfo& subject) {
    return nodes_.empty() ? root_ : *ResolveSubject(subject, nodes_.back()).Unit;
  }

  void RequireOpenSubject(Common::LineTag where = Common::LineTag::Here()) const {
    if (nodes_.empty()) throw Common::Error(kDeserializerFailed, NoOpenSubjectKey, where);
  }

  const View::Unit& root_;
  const std::uint64_t defaultVersion_;
  const Construction::UnitFactory& factory_;
  std::vector<ReaderNode> nodes_;  // One for each open subject.
};

}  // namespace

std::unique_ptr<PorAwareDeserializer> CreatePORDeserializer(
    const View::Unit& root, std::uint64_t defaultVersion,
    const Construction::UnitFactory& factory) {
  return std::make_unique<PORDeserializer>(root, defaultVersion, factory);
}

}  // namespace Por::Serialization
