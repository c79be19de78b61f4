#pragma once

#include <cstdint>
#include <memory>

#include "por/serialize/por_aware.h"

namespace Por::Serialization {

// A reader of a tree in the layout of the Por serializer. The tree and the factory must outlive it,
// and the tree must not change meanwhile. Outside any subject, every name stands for the root.
// `defaultVersion` is reported for a subject that stores none.
//
// An absent field gets no default and no kind is converted. A tree of another shape throws
// kDeserializerFailed with the dump of the enclosing unit in the field "Unit", a value of another
// kind kTypeMismatch, and an item beyond the last kIndexOutOfRange. The reader stays usable, but an
// item counts as read even when reading it failed.
std::unique_ptr<PorAwareDeserializer> CreatePORDeserializer(
    const View::Unit& root, std::uint64_t defaultVersion, const Construction::UnitFactory& factory);

}  // namespace Por::Serialization
