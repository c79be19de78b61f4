// Input: lines that are paths. Each is looked up in one growing tree and then stored to, or, after
// a "-", removed.

#include "common/text/utf8.h"
#include "por/errors.h"
#include "por/handle/path_utils.h"
#include "por/handle/unit.h"
#include "por/ops/arrays.h"
#include "por/ops/compare.h"
#include "tests/fuzz/harness.h"

namespace {

using namespace Por::Util;

// Offers paths something of each sort to meet: a nested name, a trait held twice, which a look-up
// by name cannot tell apart, a trait whose value is a tree, and an array with one element.
std::shared_ptr<Por::Construction::Unit> MakeTree() {
  Por::Unit tree;
  tree.Get(".Owner.Name").SetString("name");
  tree.Get("Owner").GetTrait("Is").Set("One");
  tree.Get("Owner").GetTrait("Is").Set("Two");
  tree.Get("Owner").GetTrait("Key").Set(tree.Get("Owner").Copy());
  tree.Get("List").Set(tree.GetFactory().CreateArray());
  Por::AddUnitToArray(tree.Get("List").GetUnit(), tree.Get("Owner").Copy());
  return tree.GetUnitPtr();
}

void Store(std::shared_ptr<Por::Construction::Unit>& root, Common::StringView path) {
  const auto& factory = Por::GetFactory();
  // A copy is needed because the store may work on the tree in place, and a second pointer to it
  // would show the same changes.
  const auto before = Por::ConstUnit(root.get()).Copy();
  auto unit = factory.CreateComposite();
  // Taken before the unit is moved away. It serves only to compare identity: the look-up must find
  // this very unit, not an equal one.
  const Por::View::Unit* const stored = unit.get();
  // If the call throws, the assignment does not happen and the root is still the tree from before.
  if (Fuzz::Succeeds([&] { root = PutUnitInLocation(root, std::move(unit), path, factory); },
                     {Por::kInvalidAccess, Por::kTypeMismatch, Por::kIndexOutOfRange})) {
    // Only a look-up takes two dots for part of a name.
    Fuzz::Require(path.find(u"..") != path.npos || FindUnit(path, root.get()) == stored,
                  "what was stored is found");
  } else {
    Fuzz::Require(AreUnitsEqual(*root, *before), "a refused store changes nothing");
  }
}

}  // namespace

void Fuzz::Run(std::string_view input) {
  // Each store copies the whole tree and may make it larger, so the limit bounds the work for one
  // input.
  constexpr int kMaxLines = 8;
  auto root = MakeTree();
  for (int line = 0; line < kMaxLines && !input.empty(); ++line) {
    const Common::String path = Common::ToUtf16String(TakeLine(input));
    // The line "-.Owner.Name" removes what ".Owner.Name" names. The tree is kept, so later lines
    // meet the gap.
    if (path.starts_with(u'-')) {
      Succeeds([&] { RemoveUnitAtPath(*root, path.substr(1)); },
               {Por::kInvalidAccess, Por::kTypeMismatch, Por::kIndexOutOfRange});
      continue;
    }
    Succeeds([&] { PathExists(path, root.get()); },
             {Por::kIndexOutOfRange, Por::kTraitNotFound, Por::kTraitNotUnique});
    Store(root, path);
  }
}
