#pragma once

#include "por/model/factory.h"
#include "por/model/module_error.h"

namespace Por::Util {

// Base of classes that build units with a factory that they borrow and that may be missing.
// Holds only the borrowed factory, so it may be used on any thread on which the factory may.
class BasicOperations {
 public:
  explicit BasicOperations(const Construction::UnitFactory* factory) : factory_(factory) {}

  const Construction::UnitFactory& GetUnitFactory() const {
    if (factory_ == nullptr) throw MakeModuleError(kInvalidAccess, "Unit factory is not defined");
    return *factory_;
  }

 private:
  const Construction::UnitFactory* factory_;
};

}  // namespace Por::Util
