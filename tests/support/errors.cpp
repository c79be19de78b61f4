#include "tests/support/errors.h"

#include "common/error/error_text.h"
#include "common/text/numbers.h"

namespace Common {

void PrintTo(const Error& error, std::ostream* out) {
  *out << ConvertToUtf8(FormatErrorChain(error));
}

void PrintTo(ErrorCode code, std::ostream* out) { *out << FormatHexU64(code); }

void PrintTo(const Guid& guid, std::ostream* out) { *out << GuidToString(guid); }

}  // namespace Common

testing::AssertionResult Testing::HasCode(const Common::Error& error, std::uint32_t code) {
  if (error.GetCode() == code) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "expected code " << Common::FormatHexU64(code) << ", got\n"
                                     << testing::PrintToString(error);
}
