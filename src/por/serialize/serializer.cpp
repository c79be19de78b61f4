#include "por/serialize/serializer.h"

#include <utility>

#include "common/diagnostics/trace.h"

namespace Serialization {

template <typename Archive>
BasicSubjectScope<Archive>::BasicSubjectScope(Archive& archive, SubjectInfo subject)
    : archive_(archive), subject_(std::move(subject)) {
  archive_.BeginSubject(subject_);
}

template <typename Archive>
BasicSubjectScope<Archive>::~BasicSubjectScope() {
  if (released_) return;
  try {
    archive_.EndSubject(subject_);
  } catch (const Common::Error& error) {
    Common::Trace(Common::kLogError, error);
  }
}

template class BasicSubjectScope<Serializer>;
template class BasicSubjectScope<Deserializer>;

}  // namespace Serialization
