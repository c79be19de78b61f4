#pragma once

#include <memory>
#include <utility>

#include "common/error/error.h"
#include "por/model/view.h"

namespace Dml {

// A question to the object store. Copies share the units, which nobody changes any more, so a view
// may pass freely between threads. dml/view/options.h adds options.
struct ViewSpec {
  using SharedUnit = std::shared_ptr<const Por::View::Unit>;

  ViewSpec() = default;
  explicit ViewSpec(SharedUnit patternUnit, SharedUnit optionsUnit = nullptr)
      : pattern(std::move(patternUnit)), options(std::move(optionsUnit)) {}
  ViewSpec(const ViewSpec& base, SharedUnit optionsUnit)
      : ViewSpec(base.pattern, std::move(optionsUnit)) {}

  SharedUnit pattern;  // Which objects match.
  SharedUnit options;  // How they are delivered: a composite, or null.
};

// kInvalidViewSpec, showing the pattern and the options.
Common::Error MakeViewSpecError(const Common::LineTag& where, const ViewSpec& view);
// kObjectCount, showing the pattern.
Common::Error MakeObjectCountError(const Common::LineTag& where, const ViewSpec& view);

}  // namespace Dml
