// A system secret store, as the tests find it installed.

#include "registration/local/secret_store.h"

using Enterprise::Secret::SystemSecretStorageInterface;

extern "C" SystemSecretStorageInterface* CreateSystemSecretStorageObject() {
  struct Store final : SystemSecretStorageInterface {
    std::string Transform(const std::string& secret) override { return "sealed:" + secret; }
  };
  return new Store;
}
