#include "common/text/message_key.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/text_bundle.h"

namespace Common {
namespace {

constinit std::atomic<const TextBundleHeader*> acceptedBundle = nullptr;

// With a bundle of another key set every text would be wrong, or lie outside the bundle.
void LoadTextBundle() {
  const TextBundleHeader* bundle = zqm_text_bundle_get_text();
  if (bundle == nullptr || bundle->identity != kModuleTextIdentity) std::abort();
  acceptedBundle.store(bundle, std::memory_order_release);
}

void UnsubscribeTextBundle() { ResourceApi::UnsubscribeLanguageEvents(LoadTextBundle); }

void Subscribe() {
  const int savedErrno = errno;
  ResourceApi::SubscribeLanguageEvents(LoadTextBundle);
  // A destructor, because under some sanitizers atexit handlers outlive the module.
  static const struct Unsubscriber {
    ~Unsubscriber() { UnsubscribeTextBundle(); }
  } unsubscriber;
  errno = savedErrno;
}

}  // namespace

const char16_t* GetLocalizedText(const MessageKey& key) {
  const TextBundleHeader* bundle = acceptedBundle.load(std::memory_order_acquire);
  if (bundle == nullptr) {
    Subscribe();
    bundle = acceptedBundle.load(std::memory_order_acquire);
    if (bundle == nullptr) return nullptr;
  }
  const auto* distance = reinterpret_cast<const std::uint32_t*>(bundle + 1) + key.index;
  return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(distance) + *distance);
}

bool IsInTextBundle(const void* text) {
  const TextBundleHeader* bundle = acceptedBundle.load(std::memory_order_acquire);
  return bundle != nullptr &&
         reinterpret_cast<std::uintptr_t>(text) - reinterpret_cast<std::uintptr_t>(bundle) <
             bundle->length;
}

}  // namespace Common
