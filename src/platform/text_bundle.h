// The service's translated texts.
//
// A bundle is one read-only block that is never freed: a TextBundleHeader, then one u32 for each
// message key, in the order of the key table, then the NUL-terminated UTF-16 texts. A key's word
// holds the distance in bytes from that word to its text.
#pragma once

#include <cstdint>

struct TextBundleHeader {
  std::uint32_t length;    // Of the whole block, in bytes.
  std::uint32_t identity;  // Of the key set that the bundle was built for.
};

inline constexpr std::uint32_t kModuleTextIdentity = 11996;

// The bundle of the current language.
extern "C" const TextBundleHeader* zqm_text_bundle_get_text();

namespace ResourceApi {

using LanguageCallback = void (*)();

// The callback runs once the language is set, which may be inside this call, and on every change.
// Subscribing the same callback again is harmless.
void SubscribeLanguageEvents(LanguageCallback callback);
void UnsubscribeLanguageEvents(LanguageCallback callback);

}  // namespace ResourceApi
