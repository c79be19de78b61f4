#include "host/platform/text_bundle.h"

#include <atomic>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "common/text/message_key.h"
#include "common/thread/lock.h"

namespace {

#undef ZQM_MESSAGE
#define ZQM_MESSAGE(space, name, englishText) std::u16string_view(u"" englishText),
constexpr std::u16string_view kEnglishTexts[] = {
#include "all_messages.inc"
};

std::vector<std::uint32_t> BuildBundle() {
  constexpr std::size_t kWord = sizeof(std::uint32_t);
  constexpr std::size_t kHeaderWords = sizeof(TextBundleHeader) / kWord;
  std::vector<std::uint32_t> words(kHeaderWords + std::size(kEnglishTexts));
  std::size_t keyWord = kHeaderWords;
  for (const std::u16string_view text : kEnglishTexts) {
    const std::size_t textWord = words.size();
    const std::size_t bytes = text.size() * sizeof(char16_t);
    words.resize(textWord + bytes / kWord + 1);  // The zeros that remain terminate the text.
    std::memcpy(&words[textWord], text.data(), bytes);
    words[keyWord] = (textWord - keyWord) * kWord;
    ++keyWord;
  }
  const TextBundleHeader header{static_cast<std::uint32_t>(words.size() * kWord),
                                kModuleTextIdentity};
  std::memcpy(words.data(), &header, sizeof header);
  return words;
}

struct Language {
  std::atomic<const TextBundleHeader*> bundle = Host::EnglishTextBundle();
  Common::PlainMutex mutex;  // Held during callbacks, so that none runs after its unsubscription.
  std::set<ResourceApi::LanguageCallback> subscribers ZQM_GUARDED_BY(mutex);
  bool withheld ZQM_GUARDED_BY(mutex) = false;
};

Language& TheLanguage() {
  static auto* const language = new Language;
  return *language;
}

}  // namespace

const TextBundleHeader* Host::EnglishTextBundle() {
  static const auto* const words = new std::vector<std::uint32_t>(BuildBundle());
  return reinterpret_cast<const TextBundleHeader*>(words->data());
}

void Host::SetTextBundle(const TextBundleHeader* bundle) {
  Language& language = TheLanguage();
  const Common::ScopedLock lock(language.mutex);
  language.bundle = bundle;
  language.withheld = false;
  for (const auto callback : language.subscribers) callback();
}

void Host::WithholdTextBundle() {
  Language& language = TheLanguage();
  const Common::ScopedLock lock(language.mutex);
  language.withheld = true;
}

const TextBundleHeader* zqm_text_bundle_get_text() { return TheLanguage().bundle; }

void ResourceApi::SubscribeLanguageEvents(LanguageCallback callback) {
  Language& language = TheLanguage();
  const Common::ScopedLock lock(language.mutex);
  language.subscribers.insert(callback);
  if (!language.withheld) callback();
}

void ResourceApi::UnsubscribeLanguageEvents(LanguageCallback callback) {
  Language& language = TheLanguage();
  const Common::ScopedLock lock(language.mutex);
  language.subscribers.erase(callback);
}
