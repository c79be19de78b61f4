#include "rest/resources/machine_info.h"

#include <algorithm>

#include "common/diagnostics/log.h"
#include "por/handle/value_getter.h"
#include "rest/convert/por_converter.h"

namespace MachineManagement::Utils {
namespace {

using Por::ConstUnit;
using Por::DWord;
using Por::Util::GetTextOr;
using Por::Util::GetValueIfPresent;
using ZqmRestApi::EnumName;

constexpr EnumName kOsFamilies[] = {
    {1, "Unknown"}, {2, "Windows"}, {3, "Windows"}, {4, "Linux"}, {5, "MacOSX"}};
constexpr EnumName kChassis[] = {
    {0, "unknown"}, {1, "other"}, {2, "server"}, {3, "desktop"}, {4, "laptop"}};
constexpr const char* kArchitectures[] = {"", "x86", "x64", "arm64"};

constexpr std::pair<const char*, const char*> kOsNumbers[] = {
    {"OSCaps", "caps"},          {"VersionMajor", "versionMajor"}, {"VersionMinor", "versionMinor"},
    {"SuiteMask", "suiteMask"},  {"ServicePack", "servicePack"},   {"ProductType", "productType"},
    {"SKU", "stockKeepingUnit"},
};

Json::Value ReadAddress(const ConstUnit& address) { return GetTextOr(address); }

std::string FamilyOf(DWord type) {
  if (const auto family = ZqmRestApi::FindEnumName(type, kOsFamilies)) return std::string(*family);
  ZQM_LOG_ERROR("Unsupported OS type %li received from sync",
                long{static_cast<std::int32_t>(type)});
  return std::string(kOsFamilies[0].name);
}

}  // namespace

Json::Value MachineInfoToOsJson(const ConstUnit& info) {
  Json::Value json(Json::objectValue);
  const ConstUnit os = info.Get("OS");
  if (!os) return json;

  json["name"] = GetTextOr(os.Get("Name"));
  json["family"] = FamilyOf(GetValueIfPresent<DWord>(os.Get("OSType")));
  const auto architecture = GetValueIfPresent<DWord>(os.Get("ArchitectureEdition"));
  json["arch"] = architecture < std::size(kArchitectures) ? kArchitectures[architecture] : "";
  for (const auto& [property, member] : kOsNumbers)
    json[member] = GetValueIfPresent<DWord>(os.Get(property));
  return json;
}

Json::Value MachineInfoToHardwareJson(const ConstUnit& info) {
  Json::Value json(Json::objectValue);
  const ConstUnit hardware = info.Get("Hardware");
  if (!hardware) return json;

  json["memorySize"] = Json::UInt64{GetValueIfPresent<Por::QWord>(hardware.Get("MemorySize"))};
  json["processorFrequency"] = GetValueIfPresent<DWord>(hardware.Get("ProcessorFrequency"));
  json["processorName"] = GetTextOr(hardware.Get("ProcessorName"));
  if (const ConstUnit chassis = hardware.Get("Chassis"))
    json["chassis"] = ZqmRestApi::ConvertEnum(chassis, kChassis);
  if (const ConstUnit addresses = hardware.Get("MacAddresses"); addresses.IsArray()) {
    json["macAddresses"] = addresses.GetArraySize() != 0
                               ? ZqmRestApi::ProcessArray(addresses, ReadAddress)
                               : Json::arrayValue;
  }
  return json;
}

}  // namespace MachineManagement::Utils
