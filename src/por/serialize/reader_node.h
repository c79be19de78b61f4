// The part of the Por deserializer that finds the unit for which a subject stands.
#pragma once

#include <cstdint>
#include <string>

#include "por/model/view.h"
#include "por/serialize/subject_info.h"

namespace Por::Serialization {

struct ReaderNode {
  const View::Unit* Unit;  // Never null.
  ::Serialization::SubjectInfo Subject;
  std::string Path;  // The field names so far, for error messages.

  std::uint64_t ItemCount = 0;  // Not 0 for a container subject only.
  std::uint64_t ItemIndex = 0;  // Of the next item.
  bool ClassIdReported = false;
};

// The node of a subject inside `parent`. An item moves the parent's cursor, also when it fails.
ReaderNode ResolveSubject(const ::Serialization::SubjectInfo& subject, ReaderNode& parent);

// The value of the first trait of that name, or null.
const View::Unit* FindFirstTrait(const View::Unit& unit, const Title& name);

}  // namespace Por::Serialization
