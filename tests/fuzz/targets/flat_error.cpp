// Input: an error in its flat form.

#include "common/error/flat_form.h"
#include "tests/fuzz/harness.h"

void Fuzz::Run(std::string_view input) {
  const Common::Error error = Common::DeserializeError(AsBytes(input));
  // The input may differ from what is written for it, so the first writing, not the input, is the
  // measure.
  const std::vector<std::uint8_t> bytes = Common::SerializeErrorToBytes(error);
  const Common::Error again = Common::DeserializeError(bytes);
  Require(Common::SerializeErrorToBytes(again) == bytes, "the written form is stable");

  // Walks both chains of causes in step until the first one reaches a cause that is no failure.
  for (Common::Error a = error, b = again; a.IsFailure(); a = a.GetCause(), b = b.GetCause()) {
    Require(a.GetCode() == b.GetCode() && a.GetText() == b.GetText() &&
                a.ListFieldNames() == b.ListFieldNames(),
            "each record survives");
  }
}
