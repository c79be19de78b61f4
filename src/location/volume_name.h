// The grammar of a volume's file name.
#pragma once

#include <cstdint>

#include "common/text/string.h"

namespace Corvanta::Archive {

enum class VolumeKind : std::uint32_t { Full, Incremental, Differential };

// A file name taken apart as
//
//   second generation  <archive>_<full|inc|diff>_b<N>_s<N>[_v<N>][-<N>].<extension>
//   first generation   <archive>[(<N>)[<N>]].<extension>
//
// Every name is at least of the first generation, whose kind and numbers are the defaults. A value
// that owns its texts and is never changed once made, so any thread may read it.
class VolumeNameParser {
 public:
  static VolumeNameParser Create(Common::StringView fileName);

  bool IsV2() const { return isV2_; }
  const Common::String& GetParsedArchiveName() const { return archiveName_; }
  VolumeKind GetKind() const { return kind_; }
  std::uint32_t GetBNumber() const { return bNumber_; }
  std::uint32_t GetSNumber() const { return sNumber_; }
  std::uint32_t GetVNumber() const { return vNumber_; }
  // Without the dot.
  const Common::String& GetExtension() const { return extension_; }

 private:
  VolumeNameParser() = default;

  bool ParseV2(Common::StringView stem);
  void ParseV1(Common::StringView stem);

  bool isV2_ = false;
  Common::String archiveName_;
  VolumeKind kind_ = VolumeKind::Full;
  std::uint32_t bNumber_ = 1;
  std::uint32_t sNumber_ = 1;
  std::uint32_t vNumber_ = 1;
  Common::String extension_;
};

// The file name without its last dot and what follows.
Common::StringView StemOf(Common::StringView fileName);

Common::StringView WithoutTrailingDigits(Common::StringView text);

}  // namespace Corvanta::Archive
