#include "common/system/random.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <span>

#include "common/diagnostics/assert.h"
#include "common/system/file_descriptor.h"

namespace Common {
namespace {

// Opened once; a failed open is not tried again.
class RandomDevice {
 public:
  explicit RandomDevice(const char* path) : device_(open(path, O_RDONLY | O_CLOEXEC)) {}

  // Leaves in `rest` what could not be filled.
  bool Read(std::span<std::uint8_t>& rest) const {
    if (!device_) return ZQM_VERIFY(!"Can't open random device");
    while (!rest.empty()) {
      const ssize_t count = TEMP_FAILURE_RETRY(read(device_.Get(), rest.data(), rest.size()));
      if (count <= 0) return ZQM_VERIFY(!"Can't read from random device");
      rest = rest.subspan(count);
    }
    return true;
  }

 private:
  FileDescriptor device_;
};

}  // namespace

bool GenerateRandom(void* buffer, std::uint32_t size, bool strict) {
  std::span rest(static_cast<std::uint8_t*>(buffer), size);
  if (strict) {
    static const RandomDevice device("/dev/random");
    return device.Read(rest);
  }
  static const RandomDevice device("/dev/urandom");
  if (!device.Read(rest)) {
    static std::once_flag seeded;
    std::call_once(seeded, [] { std::srand(std::time(nullptr)); });
    for (std::uint8_t& byte : rest) byte = std::rand();
  }
  return true;
}

}  // namespace Common
