#include "common/system/resource_str.h"

#include <memory>

#include "common/diagnostics/assert.h"
#include "common/error/error.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/system/process.h"
#include "platform/resources.h"

namespace Common {
namespace {

// The module's resource document, open from the first lookup until unload.
class ResourceLoader {
 public:
  ResourceLoader()
      : module_(OpenOwnModule(), ResourceApi::CloseModule),
        xml_(ResourceApi::OpenXml(module_.get(), "resource.xml"), ResourceApi::CloseXml) {
    ZQM_ASSERT_AS(xml_ != nullptr, "ResourceLoader");
  }

  const char16_t* Find(const char* name) const {
    return ResourceApi::GetXmlString(xml_.get(), name);
  }

 private:
  static ResourceApi::Module* OpenOwnModule() {
    ResourceApi::OpenModule(nullptr);  // Lets the library set itself up.
    return ResourceApi::OpenModule(GetWideModulePath().c_str());
  }

  std::unique_ptr<ResourceApi::Module, void (*)(ResourceApi::Module*)> module_;
  std::unique_ptr<ResourceApi::Xml, void (*)(ResourceApi::Xml*)> xml_;
};

}  // namespace

String GetStringResource(const char* name) {
  static const ResourceLoader loader;
  const char16_t* text = loader.Find(name);
  if (text == nullptr) throw Error(kResourceMissing, ResourceMissingKey, {{"token", name}});
  return text;
}

}  // namespace Common
