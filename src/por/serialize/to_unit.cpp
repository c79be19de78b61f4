#include "por/serialize/to_unit.h"

#include "por/errors.h"
#include "por/serialize/messages.h"
#include "por/serialize/por_deserializer.h"
#include "por/serialize/por_serializer.h"

namespace Por::Serialization {
namespace {

using namespace ::Serialization;
using Construction::UnitFactory;
using Construction::UnitPtr;

template <typename Write>
UnitPtr RunSerializer(const UnitFactory& factory, Write write) {
  UnitPtr unit;
  write(*CreatePORSerializer(factory, unit));
  // A scope only traces its failure to end a subject.
  if (unit == nullptr) throw Common::Error(kSerializerFailed, NothingSerializedKey);
  return unit;
}

}  // namespace

UnitPtr SerializeObject(std::uint64_t version, const MetaInfoList& metaInfo,
                        const UnitFactory& factory, const std::function<void(Serializer&)>& write) {
  return RunSerializer(factory, [&](Serializer& writer) {
    const SubjectScope root(writer, {kRootSubject, version, metaInfo});
    write(writer);
  });
}

void DeserializeObject(const View::Unit& unit, const UnitFactory& factory,
                       const std::function<void(Deserializer&)>& read) {
  const auto reader = CreatePORDeserializer(unit, 0, factory);
  const ReadSubjectScope root(*reader, {kRootSubject});
  read(*reader);
}

UnitPtr SerializeToUnit(const std::string& text, const UnitFactory& factory) {
  return RunSerializer(factory,
                       [&](Serializer& writer) { writer.WriteValue({kRootSubject}, text); });
}

void DeserializeFromUnit(const View::Unit& unit, std::string& text, const UnitFactory& factory) {
  CreatePORDeserializer(unit, 0, factory)->ReadValue({kRootSubject}, text);
}

}  // namespace Por::Serialization
