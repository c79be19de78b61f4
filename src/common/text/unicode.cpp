/*
 * Converts code page bytes and maps case through ICU strings, which Store copies back only when
 * ICU did not mark them bogus.
 */
#include "common/text/unicode.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include "common/messages.h"
#include "common/text/utf8.h"
#include "common/thread/lock.h"
#include "common/thread/recursive_mutex.h"

namespace Common {
namespace {

icu::LocalUConverterPointer OpenLocalConverter() {
  const std::string name = ToUtf8String(GetLocalizedText(LocalCodePageKey));
  UErrorCode status = U_ZERO_ERROR;
  return icu::LocalUConverterPointer(ucnv_open(name.empty() ? nullptr : name.c_str(), &status));
}

bool Store(String& out, const icu::UnicodeString& text) {
  if (text.isBogus()) return false;
  out = String(text.getBuffer(), text.length());
  return true;
}

icu::UnicodeString Alias(const String& text) {
  // A read-only alias borrows the buffer of `text` without copying, so `text` must stay unchanged
  // until the mapping is done.
  return {/*isTerminated=*/false, text.data(), static_cast<std::int32_t>(text.size())};
}

}  // namespace

bool ConvertFromLocalCodePage(String& out, std::string_view bytes) {
  out.clear();
  bytes = bytes.substr(0, bytes.find('\0'));
  if (bytes.empty()) return true;

  static RecursiveMutex mutex;
  // The one converter carries state from call to call, so the lock covers its use as well as its
  // opening. It is opened once, and a later change of language does not replace it.
  const ScopedLock lock(mutex);
  static const icu::LocalUConverterPointer converter = OpenLocalConverter();
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text(bytes.data(), static_cast<std::int32_t>(bytes.size()),
                                converter.getAlias(), status);
  return U_SUCCESS(status) && Store(out, text);
}

bool ToUpper(String& text) { return Store(text, Alias(text).toUpper()); }

bool ToLower(String& text) { return Store(text, Alias(text).toLower()); }

}  // namespace Common
