// The resource library. Every module has the plug-in's resources, which are compiled in.

#include "platform/resources.h"

#include <string_view>

#include "platform/registry_keys.h"

namespace ResourceApi {

struct Module {};
struct Xml {};

namespace {

constexpr struct {
  std::string_view name;
  const char16_t* value;
} kStrings[] = {
    {"ostrel_cli_key", uR"(Software\Brenvik\ostrel)"},
    {"ostrel_cli_path_value_name", u"path"},
    {"machine_manager_key", u"" ZQM_PRODUCT_SETTINGS_KEY "\\MachineManager"},
    {"cur_machineid_valuename", u"ZQMCurrentMachineID"},
};

}  // namespace

Module* OpenModule(const char16_t* path) { return path != nullptr ? new Module : nullptr; }

void CloseModule(Module* module) { delete module; }

Xml* OpenXml(Module* module, const char* name) {
  return module != nullptr && std::string_view(name) == "resource.xml" ? new Xml : nullptr;
}

void CloseXml(Xml* xml) { delete xml; }

const char16_t* GetXmlString(Xml* xml, const char* name) {
  if (xml == nullptr) return nullptr;
  for (const auto& string : kStrings) {
    if (string.name == name) return string.value;
  }
  return nullptr;
}

}  // namespace ResourceApi
