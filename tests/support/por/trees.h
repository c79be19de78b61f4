// Unit trees written as expressions, and expectations about them.
//
//   Tree tree = Composite({{"Size", 42u}, {"Items", Array({u"a", Nil()})}}).With("Is", u"Demo");
//   EXPECT_TRUE(SameUnits(actual, *tree));
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "por/model/factory.h"

namespace Testing {

// Owns an in-memory unit. The C++ type of a value gives its kind; copies are deep.
class Tree {
 public:
  template <Por::PlainType T>
  Tree(const T& value) : unit_(Por::GetInMemoryUnitFactory().Create(value)) {}
  Tree(const char16_t* text) : Tree(Common::String(text)) {}
  Tree(Por::Construction::UnitPtr unit) : unit_(std::move(unit)) {}
  Tree(const Tree& other) : unit_(other.Copy()) {}
  Tree(Tree&&) = default;

  // A copy with one more trait.
  Tree With(std::string_view trait, const Tree& value) const;
  Tree With(std::string_view flag) const;

  Por::Construction::UnitPtr Copy() const;
  Por::Construction::Unit& operator*() { return *unit_; }
  const Por::View::Unit& operator*() const { return *unit_; }

 private:
  Por::Construction::UnitPtr unit_;
};

Tree Nil();
Tree Array(std::initializer_list<Tree> elements = {});
Tree Composite(std::initializer_list<std::pair<std::string_view, Tree>> properties = {});

// AreUnitsEqual, printing both trees when they differ.
testing::AssertionResult SameUnits(const Por::View::Unit& actual, const Por::View::Unit& expected);

// PrintUnit in UTF-8.
std::string Dump(const Por::View::Unit& unit);

}  // namespace Testing
