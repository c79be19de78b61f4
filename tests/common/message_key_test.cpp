#include <cerrno>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "common/error/error_text.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/text/format_message.h"
#include "host/platform/text_bundle.h"
#include "tests/common/allocations.h"

namespace Common {
namespace {

TEST(MessageKey, LookupAllocatesNothing) {
  ASSERT_EQ(Localized(ErrorLabelKey), u"Error");
  const std::size_t before = Testing::CountAllocations();
  const char16_t* text = GetLocalizedText(CauseLabelKey);
  EXPECT_EQ(Testing::CountAllocations(), before);
  EXPECT_EQ(StringView(text), u"Cause");
  EXPECT_TRUE(IsInTextBundle(text));
  const auto* bundle = Host::EnglishTextBundle();
  EXPECT_FALSE(IsInTextBundle(reinterpret_cast<const char*>(bundle) + bundle->length));
}

TEST(MessageKey, LanguageChangeAffectsNewLookupsOnly) {
  const Error earlier(kOperationFailed, ErrorLabelKey);
  const auto* english = reinterpret_cast<const char*>(Host::EnglishTextBundle());
  std::vector<char> other(english, english + Host::EnglishTextBundle()->length);
  other[reinterpret_cast<const char*>(GetLocalizedText(ErrorLabelKey)) - english] = 'T';

  Host::SetTextBundle(reinterpret_cast<const TextBundleHeader*>(other.data()));
  EXPECT_EQ(Localized(ErrorLabelKey), u"Trror");
  EXPECT_EQ(earlier.GetText(), u"Error");
  Host::SetTextBundle(Host::EnglishTextBundle());
}

[[noreturn]] void RunWithoutBundle() {
  Host::WithholdTextBundle();
  errno = EIO;
  const Error error(kInvalidGuid, FormatMessage(InvalidGuidKey, "x"), LineTag{});
  const bool works = GetLocalizedText(ErrorLabelKey) == nullptr && errno == EIO &&
                     FormatErrorChain(error).starts_with(u" 0xe60005\n| : 0x0\n| $module: ");
  Host::SetTextBundle(Host::EnglishTextBundle());
  std::_Exit(works && Localized(ErrorLabelKey) == u"Error" ? 0 : 1);
}

TEST(MessageKeyDeathTest, ErrorsWorkWithoutABundle) {
  EXPECT_EXIT(RunWithoutBundle(), testing::ExitedWithCode(0), "");
}

TEST(MessageKeyDeathTest, BundleOfAnotherKeySetAborts) {
  static constexpr TextBundleHeader kForeign{sizeof(TextBundleHeader), kModuleTextIdentity + 1};
  GetLocalizedText(ErrorLabelKey);
  EXPECT_EXIT(Host::SetTextBundle(&kForeign), testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
}  // namespace Common
