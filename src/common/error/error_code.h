#pragma once

#include <cstdint>

namespace Common {

// The component that owns an error code.
enum class Facility : std::uint16_t {
  Common = 0x0000,
  Archive = 0x0001,
  File = 0x0004,
  Uri = 0x0026,
  Backup = 0x00A1,
  Components = 0x00AC,
  Registry = 0x00BE,
  AddonLoader = 0x00C1,
  Text = 0x00E6,
  Async = 0x00F9,
  Por = 0x00FA,
  Dml = 0x00FC,
  TaskEngine = 0x0135,
  Items = 0x014B,
  Location = 0x015B,
  HumanPath = 0x0173,
  Runtime = 0x017E,
  Curl = 0x0226,
  HttpClient = 0x0247,
  ChildProcess = 0x025D,
  FileIo = 0x025E,
  AccessManagement = 0x0276,
  Jwt = 0x027B,
  RestApi = 0x0290,
  HostNetwork = 0x0294,
  RestHandlers = 0x029A,
  BackupManager = 0x02C3,
  // The service's own components, whose codes this system recognises or passes on.
  OnlineStorage = 0x0040,
  Restore = 0x0233,
};

constexpr std::uint32_t MakeErrorCode(Facility facility, std::uint16_t number) {
  return static_cast<std::uint32_t>(facility) << 16 | number;
}
constexpr std::uint16_t GetErrorFacility(std::uint32_t code) { return code >> 16; }
constexpr std::uint16_t GetErrorCodeNumber(std::uint32_t code) { return code & 0xFFFF; }

// A facility over a number; 0 is success. Each folder names its codes in its errors.h.
// It converts to its 32-bit value, so it can be compared, printed and used as a case label. A
// plain value, for any thread.
class ErrorCode {
 public:
  constexpr ErrorCode() = default;
  constexpr ErrorCode(Facility facility, std::uint16_t number)
      : value_(MakeErrorCode(facility, number)) {}
  // For codes that arrive as data.
  constexpr explicit ErrorCode(std::uint32_t value) : value_(value) {}

  constexpr operator std::uint32_t() const { return value_; }

 private:
  std::uint32_t value_ = 0;
};

}  // namespace Common
