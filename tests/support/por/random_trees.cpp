/*
 * Builds random trees of units from a handful of values for each kind, so that equal names and
 * values turn up often. A unit is made as a value first and may then get traits, and the children
 * of both come from the same recursion. Depth bounds it: at 0, arrays and composites stay empty
 * and no traits are added.
 */
#include "tests/support/por/random_trees.h"

#include <limits>

#include "por/ops/arrays.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"

namespace Testing {
namespace {

using Por::Kind;
using Por::Construction::UnitPtr;

const Por::Construction::UnitFactory& Factory() { return Por::GetInMemoryUnitFactory(); }

}  // namespace

Kind RandomTrees::PickKind(int depth) {
  if (depth > 0 && Below(2) == 0) return Pick({Kind::Array, Kind::Composite});
  return static_cast<Kind>(Below(static_cast<std::size_t>(Kind::None)));
}

// "B" sorts before "a" by character code but after it when case is ignored, and "a" is a prefix of
// "ab".
Por::Title RandomTrees::PickName() { return Pick({"B", "a", "ab", "c"}); }

template <typename Number>
UnitPtr RandomTrees::MakeNumber() {
  using Limits = std::numeric_limits<Number>;
  // Uses lowest() because min() of a double is its smallest positive value.
  return Factory().Create(Pick<Number>({0, 1, Limits::lowest(), Limits::max()}));
}

// Each round makes the error so far the reason of a new one, so the last made is the outermost. No
// rounds give a default error.
Common::Error RandomTrees::MakeError() {
  Common::Error error;
  for (std::uint32_t records = Below(3); records > 0; --records) {
    const Common::ErrorCode code{Common::Facility::File, Pick<std::uint16_t>({1, 2})};
    const auto field = Pick<Common::ErrorField>({{"n", 1}, {"n", 2}, {"n", "x"}, {"path", u"x"}});
    error = Common::Error(code, "failed", {field}).WithReason(error);
  }
  return error;
}

UnitPtr RandomTrees::MakeValue(Kind kind, int depth) {
  // Drawn for every kind, though only containers use it; moving it would change the trees that a
  // sequence of draws gives.
  const std::uint32_t items = depth > 0 ? Below(4) : 0;
  switch (kind) {
    case Kind::Boolean:
      return MakeNumber<bool>();
    case Kind::Byte:
      return MakeNumber<Por::Byte>();
    case Kind::SByte:
      return MakeNumber<Por::SByte>();
    case Kind::Word:
      return MakeNumber<Por::Word>();
    case Kind::SWord:
      return MakeNumber<Por::SWord>();
    case Kind::DWord:
      return MakeNumber<Por::DWord>();
    case Kind::SDWord:
      return MakeNumber<Por::SDWord>();
    case Kind::QWord:
      return MakeNumber<Por::QWord>();
    case Kind::SQWord:
      return MakeNumber<Por::SQWord>();
    case Kind::Double:
      return MakeNumber<double>();
    case Kind::Blob:
      return Factory().CreateBlob(Pick<Por::Blob>({{}, {0}, {1, 9}, {255}}));
    case Kind::Guid:
      return Factory().CreateGuid({Pick({0u, 255u, 256u}), Pick<std::uint16_t>({0, 1})});
    case Kind::String:
      return Factory().CreateString(Pick({u"", u"a", u"ab", u"\u00E9\U0001F600"}));
    case Kind::Error:
      return Factory().CreateError(MakeError());
    case Kind::Array: {
      UnitPtr array = Factory().CreateArray();
      for (std::uint32_t i = 0; i < items; ++i) Por::AddUnitToArray(*array, MakeChild(depth));
      return array;
    }
    case Kind::Composite: {
      UnitPtr composite = Factory().CreateComposite();
      for (std::uint32_t i = 0; i < items; ++i) {
        // Drawn in a statement of its own, since C++ leaves the evaluation order of arguments open
        // and the tree could differ between compilers.
        const Por::Title name = PickName();
        Por::Util::AddProperty(*composite, name, MakeChild(depth), Factory());
      }
      return composite;
    }
    default:
      return Factory().CreateNil();
  }
}

UnitPtr RandomTrees::Make(Kind kind, int depth) {
  UnitPtr unit = MakeValue(kind, depth);
  while (options_.traits && depth > 0 && Below(3) == 0) {
    const Por::Title name = PickName();
    Por::Util::AddTrait(*unit, name, MakeChild(depth), Factory());
  }
  return unit;
}

}  // namespace Testing
