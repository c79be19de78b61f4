/*
 * Hands out type ids as references to function-local statics, each built on the first call, so
 * callers need not copy them.
 */
#include "items/keys/disk_types.h"

namespace Dori::Gct {

const std::string& DiskItemType() {
  static const std::string id = "zqm::disk::disk";
  return id;
}

const std::string& VolumesRootItemType() {
  static const std::string id = "zqm::disk::volumes_root";
  return id;
}

const std::string& VolumeItemType() {
  static const std::string id = "zqm::disk::volume";
  return id;
}

}  // namespace Dori::Gct
