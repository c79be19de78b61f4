#pragma once

#include <memory>

#include "dml/view/view_spec.h"
#include "por/model/factory.h"

namespace Dml::Operation {

// Makes the units of operation records, each with a new id. Thread-safe.
class OperationFactory {
 public:
  explicit OperationFactory(const Por::Construction::UnitFactory* factory) : factory_(factory) {}

  // The unit names each type that the pattern asks for in a trait "Type". A view without a pattern
  // would delete everything, and throws kInvalidViewSpec.
  std::shared_ptr<const Por::View::Unit> MakeDeleteByPattern(const ViewSpec& view) const;

 private:
  const Por::Construction::UnitFactory* factory_;
};

}  // namespace Dml::Operation
