#include "runtime/loader_provider_client.h"

#include <atomic>

#include "common/diagnostics/assert.h"
#include "runtime/errors.h"

namespace Core {
namespace {

class NullAddonLoader final : public AddonsLoader {
 public:
  Common::Error LoadModule(const Common::String&) override {
    return {Runtime::kNullAddonLoader, "Null AddonLoader is being used."};
  }
  void ForEachAddon(AddonHandler<Addon>&) override {}
};

class NullAddonLoaderProvider final : public AddonLoaderProvider {
 public:
  std::shared_ptr<AddonsLoader> GetLoader(const Common::String&, const std::string&) override {
    return std::make_shared<NullAddonLoader>();
  }
};

constinit std::atomic<AddonLoaderProvider*> currentProvider = nullptr;

}  // namespace
}  // namespace Core

void AddonLoaderProviderClient::SetInstance(Core::AddonLoaderProvider* provider) {
  const Core::AddonLoaderProvider* const previous = Core::currentProvider.exchange(provider);
  ZQM_ASSERT_AS(previous == nullptr || previous == provider,
                "!\"AddonLoaderProviderClient: global instance is being set more than once.\"");
}

Core::AddonLoaderProvider& AddonLoaderProviderClient::GetInstance() {
  static Core::NullAddonLoaderProvider nullProvider;
  Core::AddonLoaderProvider* const provider = Core::currentProvider;
  ZQM_ASSERT_AS(provider != nullptr,
                "!\"AddonLoaderProviderClient: global instance is not set but someone wants to "
                "acquire it. using local instance.\"");
  return provider != nullptr ? *provider : nullProvider;
}
