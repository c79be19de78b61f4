// The parts of the Por serializer that turn one subject's contents into one unit.
#pragma once

#include <memory>

#include "common/non_copyable.h"
#include "por/model/factory.h"
#include "por/serialize/subject_info.h"

namespace Por::Serialization {

// Not thread-safe: a node serves one serializer on one thread at a time.
class ProcessingNode : Common::NonCopyable {
 public:
  ProcessingNode(::Serialization::SubjectInfo subject, const Construction::UnitFactory& factory)
      : subject_(std::move(subject)), factory_(factory) {}
  virtual ~ProcessingNode() = default;

  const ::Serialization::SubjectInfo& GetSubject() const { return subject_; }

  // Takes one content. Throws kSerializerFailed for a name that has no place in the subject.
  virtual void Process(const ::Serialization::SubjectInfo& content, Construction::UnitPtr unit) = 0;
  // Gives the contents away as one unit, without the subject's own traits. May be null.
  virtual Construction::UnitPtr ReleaseUnit() = 0;
  // Hands the finished unit to the parent.
  void Finalize(ProcessingNode& parent);

 protected:
  const ::Serialization::SubjectInfo subject_;
  const Construction::UnitFactory& factory_;
};

using NodeMaker = std::unique_ptr<ProcessingNode> (*)(const ::Serialization::SubjectInfo& subject,
                                                      const Construction::UnitFactory& factory);

// For a subject that adds no level: its last content is its unit.
extern const NodeMaker kMakeBridgeNode;
// For a subject with named fields.
extern const NodeMaker kMakeCompositeNode;
// Null unless the name is that of a container, a pointer or an optional.
NodeMaker FindStructuralNodeMaker(std::string_view name);

// Adds the subject's version and meta information.
void AddSubjectTraits(Construction::Unit& unit, const ::Serialization::SubjectInfo& subject,
                      const Construction::UnitFactory& factory);

}  // namespace Por::Serialization
