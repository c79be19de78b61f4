#include "registration/local/secret_store.h"

#include "common/diagnostics/log.h"
#include "common/error/error.h"

namespace Enterprise::Secret {
namespace {

template <typename Object>
std::shared_ptr<Object> IfAvailable(const auto& make) try {
  return std::shared_ptr<Object>(make());
} catch (const Common::Error&) {
  ZQM_LOG_INFO("System credential store not available. Skipped...");
  return nullptr;
}

}  // namespace

std::shared_ptr<Common::SharedLibrary> LoadSystemSecretServiceLibrary() {
  static const auto library =
      IfAvailable<Common::SharedLibrary>([] { return Common::SharedLibrary::Load(kLibraryName); });
  return library;
}

std::shared_ptr<SystemSecretStorageInterface> CreateSecretStorageClient() {
  const auto library = LoadSystemSecretServiceLibrary();
  void* const create =
      library ? library->SymbolAddress("CreateSystemSecretStorageObject") : nullptr;
  if (create == nullptr) return nullptr;
  return IfAvailable<SystemSecretStorageInterface>(
      reinterpret_cast<SystemSecretStorageInterface* (*)()>(create));
}

}  // namespace Enterprise::Secret

std::string AgentRestApi::ApplySystemSecretStore(const std::string& text) {
  const auto store = Enterprise::Secret::CreateSecretStorageClient();
  return store ? store->Transform(text) : text;
}
