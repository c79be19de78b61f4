#pragma once

#include <memory>

#include "runtime/duv_message.h"

namespace Runtime {

// The service's component for requests that are answered at once, without an activity. Thread-safe.
class Facade {
 public:
  class Result {
   public:
    virtual ~Result() = default;
    // Lives as long as the result.
    virtual const Por::View::Unit& GetUnit() const = 0;
  };

  virtual ~Facade() = default;
  // Never null: a failure is thrown as Common::Error.
  virtual std::unique_ptr<Result> Invoke(Duv::Message request) = 0;
};

inline std::unique_ptr<Facade::Result> InvokeFacade(Facade& facade, const Duv::Message& request) {
  return facade.Invoke(request);
}

}  // namespace Runtime
