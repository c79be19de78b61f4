#pragma once

#include <memory>
#include <utility>

namespace Async {

// Lets a future stand wherever a `const T&` is wanted; it is read at that moment.
template <typename T>
class FutureConversionPolicy {
 public:
  // The cell.
  virtual const std::shared_ptr<T>& GetValue() const = 0;
  virtual ~FutureConversionPolicy() = default;

  operator const T&() const { return *GetValue(); }
};

// The cell through which a step of a chain that is built in advance hands a value to a later step.
// It starts value-initialised and all copies share it. It is neither locked nor ever "ready": only
// the order of the chain puts the write before the read, also when the steps run on different
// threads.
template <typename T>
class Future final : public FutureConversionPolicy<T> {
 public:
  Future() = default;
  // No moves: every future has a cell.
  Future(const Future&) = default;
  Future& operator=(const Future&) = default;

  const std::shared_ptr<T>& GetValue() const override { return cell_; }

  T& operator*() const { return *cell_; }
  T* operator->() const { return cell_.get(); }

 private:
  std::shared_ptr<T> cell_ = std::make_shared<T>();
};

namespace Detail {

struct NoData {};

// `Type` turns a callable that returns a T into one that assigns it to its argument.
template <typename Function, typename T, typename Data = NoData>
struct ResultToOutParameter {
  struct Type {
    void operator()(T& out) { out = function(); }
    Function function;
  };
};

}  // namespace Detail
}  // namespace Async
