// A route is a unit tree as bytes: the events of a walk, each an opcode and a little-endian
// payload.
//
//   'U'        BeginUnit                    'E'        EndUnit
//   'C'        BeginUnit and Composite      'A'        Array
//   'P', 'T'   Property, Trait: one unused byte, then the name as a string
//   0 to 14    a value of that kind: numbers and GUIDs as they lie in memory; blobs, strings
//              (UTF-16) and errors (in their flat form) after their size in bytes as a u32
#pragma once

#include <span>

#include "por/model/factory.h"
#include "por/ops/walk.h"

namespace Por::Util {

// Borrows the bytes, which need not be trusted.
// Immutable after construction, so any thread may follow it while the bytes live.
class BlobWalkingRoute {
 public:
  explicit BlobWalkingRoute(std::span<const Byte> bytes) : bytes_(bytes) {}

  // Reports BeginUnit and then each record. An unknown, cut or malformed one throws kBadRoute.
  void Follow(UnitWalker& walker) const;

 private:
  std::span<const Byte> bytes_;
};

// The steps of Follow, for a route that may be cut anywhere. Each reads at the position and moves
// it past what it read. A record that runs past the end throws kBadRoute with the position.

// False, with the position unchanged, when no value record (opcodes 0 to 14) begins there.
bool ReplayRouteValue(std::span<const Byte> route, std::size_t& position, UnitWalker& walker);
// A u32 byte count and as many bytes of UTF-16; an odd count throws kBadRoute.
Common::String ReadRouteString(std::span<const Byte> route, std::size_t& position);

// Null when the route never ends its outermost unit, as the empty one. Throws kBadRoute and the
// errors of UnitAccumulator.
Construction::UnitPtr BuildUnitFromRoute(std::span<const Byte> route,
                                         const Construction::UnitFactory& factory);

// The route from which BuildUnitFromRoute makes an equal unit. Throws kBadRoute for what could not
// be read back: a value of 4 GiB or more, or nesting beyond UnitAccumulator::kMaxDepth.
Blob WriteRoute(const View::Unit& unit);

}  // namespace Por::Util
