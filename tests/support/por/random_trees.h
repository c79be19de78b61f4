#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>

#include "por/model/factory.h"

namespace Testing {

// Small trees over all seventeen kinds; a seed always gives the same ones. Names and values come
// from few choices, so that equal and nearly equal trees are common.
//
// Names are plain letters. No value is a NaN, an infinity, or a text with a NUL or lone surrogate.
class RandomTrees {
 public:
  struct Options {
    int depth = 3;  // Levels below the root, through items and traits alike.
    bool traits = true;
  };

  explicit RandomTrees(std::uint32_t seed) : RandomTrees(seed, Options()) {}
  RandomTrees(std::uint32_t seed, Options options) : random_(seed), options_(options) {}

  Por::Construction::UnitPtr Next() { return Make(PickKind(options_.depth), options_.depth); }
  // A tree whose root has that kind.
  Por::Construction::UnitPtr Next(Por::Kind kind) { return Make(kind, options_.depth); }

 private:
  Por::Construction::UnitPtr Make(Por::Kind kind, int depth);
  Por::Construction::UnitPtr MakeChild(int depth) { return Make(PickKind(depth - 1), depth - 1); }
  Por::Construction::UnitPtr MakeValue(Por::Kind kind, int depth);
  template <typename Number>
  Por::Construction::UnitPtr MakeNumber();
  Common::Error MakeError();
  Por::Kind PickKind(int depth);
  Por::Title PickName();

  std::uint32_t Below(std::size_t limit) { return random_() % limit; }
  template <typename T>
  T Pick(std::initializer_list<T> choices) {
    return choices.begin()[Below(choices.size())];
  }

  std::mt19937 random_;
  Options options_;
};

}  // namespace Testing
