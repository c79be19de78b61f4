#include "por/merge/arithmetic.h"

#include <functional>

#include "por/errors.h"
#include "por/merge/messages.h"
#include "por/model/cast.h"
#include "por/model/module_error.h"
#include "por/model/visit.h"

namespace Por::Util {
namespace {

template <typename T>
concept Integer = std::integral<T> && !std::same_as<T, bool>;

// Integers are computed unsigned, where wrapping is defined.
template <typename T>
using Operand = std::conditional_t<std::integral<T>, QWord, T>;

// Every refused pair fails at this one location, whatever the operation.
[[noreturn]] void RefusePair() {
  MakeModuleError(kCannotMerge, OperationFailedKey,
                  Common::LineTag::Here(__builtin_FILE(), "Apply"))
      .ThrowErrorCopy();
}

template <typename Operation>
void Apply(Modification::Unit& left, const View::Unit& right, Operation operation) {
  const bool applied = Visit(left, [&]<typename Value>(Value& value) {
    if constexpr (PlainValue<Value>) {
      using T = typename Value::Type;
      if constexpr (Integer<T> || (std::same_as<T, double> && std::invocable<Operation, T, T>)) {
        if (const auto* other = AsValue<T>(right)) {
          value.Set(static_cast<T>(operation(Operand<T>(value.Get()), Operand<T>(other->Get()))));
          return true;
        }
      }
    }
    return false;
  });
  if (!applied) RefusePair();
}

}  // namespace

void Increment(Modification::Unit& left, const View::Unit& right) {
  Apply(left, right, std::plus());
}

void Decrement(Modification::Unit& left, const View::Unit& right) {
  Apply(left, right, std::minus());
}

void BitwiseAnd(Modification::Unit& left, const View::Unit& right) {
  Apply(left, right, std::bit_and());
}

void BitwiseOr(Modification::Unit& left, const View::Unit& right) {
  Apply(left, right, std::bit_or());
}

}  // namespace Por::Util
