// Lambdas in place of visitor and processor classes. Each function works in the layer of its
// argument: a const unit shows View values, a Construction::Unit& Construction values.
//
//   Visit(unit, Overloaded{[](const View::ArrayValue& array) { ... },
//                          []<PlainValue V>(const V& value) { Use(value.Get()); },
//                          [](const auto&) { ... }});
//   ForEach(composite, [](const View::Property& property) { ... });
//
// The functions run on the calling thread, within the call.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "por/model/construction.h"

namespace Por {

template <typename... Functions>
struct Overloaded : Functions... {
  using Functions::operator()...;
};
template <typename... Functions>
Overloaded(Functions...) -> Overloaded<Functions...>;

// A value interface with `Type` and `Get`: boolean to error. All seventeen have `kKind`.
template <typename Value>
concept PlainValue = requires { typename std::remove_cvref_t<Value>::Type; };

// The widest layer that a `Unit&` offers.
template <typename Unit>
using LayerOf =
    std::conditional_t<std::convertible_to<Unit*, Construction::Unit*>, Construction::Layer,
                       std::conditional_t<std::convertible_to<Unit*, Modification::Unit*>,
                                          Modification::Layer, View::Layer>>;

// The interface through which a layer shows a value of the PlainType T.
template <typename Layer, typename T>
using ValueOf =
    std::conditional_t<std::is_arithmetic_v<T>, typename Layer::template Scalar<StoredType<T>>,
                       typename Layer::template Complex<T>>;

// The visitor that hands every value to one function object.
template <typename Layer, typename Function>
class FunctionVisitor : public UnitVisitor<Layer> {
 public:
  explicit FunctionVisitor(Function function = {}) : function_(std::forward<Function>(function)) {}

  void Visit(typename Layer::Nil& value) override { function_(value); }
  void Visit(ValueOf<Layer, bool>& value) override { function_(value); }
  void Visit(ValueOf<Layer, Byte>& value) override { function_(value); }
  void Visit(ValueOf<Layer, SByte>& value) override { function_(value); }
  void Visit(ValueOf<Layer, Word>& value) override { function_(value); }
  void Visit(ValueOf<Layer, SWord>& value) override { function_(value); }
  void Visit(ValueOf<Layer, DWord>& value) override { function_(value); }
  void Visit(ValueOf<Layer, SDWord>& value) override { function_(value); }
  void Visit(ValueOf<Layer, QWord>& value) override { function_(value); }
  void Visit(ValueOf<Layer, SQWord>& value) override { function_(value); }
  void Visit(ValueOf<Layer, double>& value) override { function_(value); }
  void Visit(ValueOf<Layer, Blob>& value) override { function_(value); }
  void Visit(ValueOf<Layer, Common::Guid>& value) override { function_(value); }
  void Visit(ValueOf<Layer, Common::String>& value) override { function_(value); }
  void Visit(ValueOf<Layer, Common::Error>& value) override { function_(value); }
  void Visit(typename Layer::Array& value) override { function_(value); }
  void Visit(typename Layer::Composite& value) override { function_(value); }

 private:
  Function function_;
};

// Calls `function` with the unit's value. The result has the type that the function gives for nil,
// and is value-initialised for a unit that shows no value.
template <std::derived_from<View::Unit> Unit, typename Function>
auto Visit(Unit& unit, Function&& function) {
  using Layer = LayerOf<Unit>;
  using Result = std::invoke_result_t<Function&, typename Layer::Nil&>;
  if constexpr (std::is_void_v<Result>) {
    FunctionVisitor<Layer, Function&> visitor(function);
    static_cast<typename Layer::Unit&>(unit).Accept(visitor);
  } else {
    Result result{};
    Por::Visit(unit, [&](auto& value) { result = function(value); });
    return result;
  }
}

// The processor that calls a function. The function returns nothing, or true to stop.
template <typename Item, typename Function>
class FunctionProcessor final : public ItemProcessor<Item> {
 public:
  explicit FunctionProcessor(Function& function) : function_(function) {}

  bool Process(Item& item) override {
    if constexpr (std::is_void_v<std::invoke_result_t<Function&, Item&>>) {
      function_(item);
      return false;
    } else {
      return function_(item);
    }
  }

 private:
  Function& function_;
};

// The unit, property or trait type that an array, composite or trait set hands out.
template <typename Container>
using ItemOf = std::conditional_t<std::is_const_v<Container>, typename Container::ConstItem,
                                  typename Container::Item>;

// The containers' operations of these names, with a function as for FunctionProcessor.
template <typename Container, typename Function>
void ForEach(Container& container, Function&& function) {
  FunctionProcessor<ItemOf<Container>, Function> processor(function);
  container.ForEach(processor);
}

template <typename Container, typename Function>
auto Find(Container& container, const Title& name, Function&& function) {
  FunctionProcessor<ItemOf<Container>, Function> processor(function);
  return container.Find(name, processor);
}

// The element at the index. Throws kIndexOutOfRange.
template <typename Array>
ItemOf<Array>& ElementAt(Array& array, std::uint64_t index) {
  ItemOf<Array>* element = nullptr;
  const auto keep = [&element](ItemOf<Array>& item) { element = &item; };
  FunctionProcessor<ItemOf<Array>, decltype(keep)> processor(keep);
  array.GetAt(index, processor);
  return *element;
}

}  // namespace Por
