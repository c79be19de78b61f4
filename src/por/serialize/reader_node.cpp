#include "por/serialize/reader_node.h"

#include <utility>

#include "common/text/format_message.h"
#include "por/errors.h"
#include "por/ops/print.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"
#include "por/serialize/layout.h"
#include "por/serialize/messages.h"

namespace Por::Serialization {
namespace {

using namespace ::Serialization;
using Common::FormatMessage;
using Common::LineTag;

Common::Error MakeReaderError(const Common::String& message, const ReaderNode& parent,
                              LineTag where = LineTag::Here()) {
  return {kDeserializerFailed, message, {{"Unit", Util::PrintUnit(*parent.Unit)}}, where};
}

const View::ArrayValue& RequireArray(const ReaderNode& parent, LineTag where = LineTag::Here()) {
  if (const auto* array = AsArray(*parent.Unit)) return *array;
  throw MakeReaderError(FormatMessage(ReadNotArrayKey, parent.Path), parent, where);
}

void RequireMarker(const SubjectInfo& subject, const ReaderNode& parent, const Title& marker,
                   const Common::MessageKey& failure, LineTag where = LineTag::Here()) {
  if (!Util::HasTraitWithValue(*parent.Unit, marker, Common::ToUtf16String(subject.Name))) {
    throw MakeReaderError(FormatMessage(failure, parent.Path), parent, where);
  }
}

ReaderNode ProcessProperty(const SubjectInfo& subject, ReaderNode& parent) {
  if (subject.Name.empty()) return parent;
  const auto* composite = AsComposite(*parent.Unit);
  if (composite == nullptr) {
    throw MakeReaderError(FormatMessage(ReadNotCompositeKey, parent.Path), parent);
  }
  const View::Property* property = Util::FindProperty(*composite, subject.Name);
  if (property == nullptr) {
    throw MakeReaderError(FormatMessage(ReadPropertyAbsentKey, subject.Name, parent.Path), parent);
  }
  return {&property->GetValue(), subject,
          parent.Path.empty() ? subject.Name : parent.Path + '.' + subject.Name};
}

ReaderNode ProcessContainer(const SubjectInfo& subject, ReaderNode& parent) {
  const std::uint64_t size = RequireArray(parent).GetSize();
  return {parent.Unit, subject, parent.Path, size};
}

ReaderNode ProcessContainerItem(const SubjectInfo& subject, ReaderNode& parent) {
  const View::ArrayValue& array = RequireArray(parent);
  const std::uint64_t index = parent.ItemIndex++;
  const View::Unit* element = nullptr;
  const auto keep = [&element](const View::Unit& unit) { element = &unit; };
  FunctionProcessor<const View::Unit, decltype(keep)> processor(keep);
  array.GetAt(index, processor);
  if (element == nullptr) {
    throw MakeReaderError(FormatMessage(ReadElementMissingKey, parent.Path, index), parent);
  }
  return {element, subject, parent.Path};
}

ReaderNode StayOnUnit(const SubjectInfo& subject, ReaderNode& parent) {
  return {parent.Unit, subject, parent.Path};
}

ReaderNode ProcessIfReference(const SubjectInfo& subject, ReaderNode& parent) {
  RequireMarker(subject, parent, kReferenceTrait, ReadNotReferenceKey);
  return StayOnUnit(subject, parent);
}

ReaderNode ProcessIfOptional(const SubjectInfo& subject, ReaderNode& parent) {
  RequireMarker(subject, parent, kOptionalTrait, ReadNotOptionalKey);
  return StayOnUnit(subject, parent);
}

ReaderNode ProcessTraitValue(const SubjectInfo& subject, ReaderNode& parent) {
  const Title name = subject.Name == kClassIdSubject ? kPolymorphTrait : Title(subject.Name);
  const View::Unit* value = FindFirstTrait(*parent.Unit, name);
  if (value == nullptr) {
    throw MakeReaderError(FormatMessage(ReadTraitAbsentKey, name.GetText(), parent.Path), parent);
  }
  return {value, subject, parent.Path};
}

ReaderNode ProcessValue(const SubjectInfo& subject, ReaderNode& parent) {
  if (!Util::HasTrait(*parent.Unit, kRecursiveTrait)) return StayOnUnit(subject, parent);
  return {&Util::GetPropertyValue(*parent.Unit, kValueSubject).GetValue(), subject, parent.Path};
}

ReaderNode ProcessObject(const SubjectInfo& subject, ReaderNode& parent) {
  return Util::HasTrait(*parent.Unit, kPolymorphTrait) ? StayOnUnit(subject, parent)
                                                       : ProcessProperty(subject, parent);
}

}  // namespace

ReaderNode ResolveSubject(const SubjectInfo& subject, ReaderNode& parent) {
  using Step = ReaderNode (*)(const SubjectInfo&, ReaderNode&);
  static constexpr std::pair<std::string_view, Step> kStepTable[] = {
      {kVectorSubject, ProcessContainer},      {kMapSubject, ProcessContainer},
      {kMultimapSubject, ProcessContainer},    {kSetSubject, ProcessContainer},
      {kListSubject, ProcessContainer},        {kItemSubject, ProcessContainerItem},
      {kRawPtrSubject, ProcessIfReference},    {kAutoPtrSubject, ProcessIfReference},
      {kSharedPtrSubject, ProcessIfReference}, {kPtrValueSubject, StayOnUnit},
      {kPtrMarkSubject, ProcessTraitValue},    {kOptionalTypeSubject, ProcessIfOptional},
      {kOptionalSubject, ProcessIfOptional},   {kCheckedTypeSubject, ProcessIfOptional},
      {kIsNullSubject, ProcessTraitValue},     {kIsInitSubject, ProcessTraitValue},
      {kValueSubject, ProcessValue},           {kClassIdSubject, ProcessTraitValue},
      {kObjectSubject, ProcessObject},
  };
  for (const auto& [name, step] : kStepTable) {
    if (subject.Name == name) return step(subject, parent);
  }
  return ProcessProperty(subject, parent);
}

const View::Unit* FindFirstTrait(const View::Unit& unit, const Title& name) {
  const View::Unit* value = nullptr;
  Find(unit.GetTraits(), name, [&value](const View::Trait& trait) {
    value = &trait.GetValue();
    return true;
  });
  return value;
}

}  // namespace Por::Serialization
