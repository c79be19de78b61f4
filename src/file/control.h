// The requests of file_object::IOCTL. A request that an object does not know stores kNotSupported.
// Times are milliseconds since the epoch.
//
// A request is used only on the thread that sends it, during the call.
#pragma once

#include <cstdint>

#include "file/dir.h"

namespace File {

// The value whose bytes in memory spell the name.
consteval std::uint32_t ControlCode(const char (&name)[5]) {
  return name[0] | name[1] << 8 | name[2] << 16 | name[3] << 24;
}

struct control_request {
  // The request as the kind that its code names.
  template <typename Request>
  Request& As() {
    return static_cast<Request&>(*this);
  }

  const std::uint32_t code;
};

template <std::uint32_t Code>
struct coded_request : control_request {
  static constexpr std::uint32_t kCode = Code;
  coded_request() : control_request{Code} {}
};

// Served by files.

// Where the current position lies on the device, in sectors of 512 bytes.
struct SectorRequest : coded_request<ControlCode("GSEC")> {
  std::int64_t firstSector = 0;   // Out; -1 in a hole.
  std::uint64_t sectorCount = 0;  // Out; up to the end of the block.
};

// A plain ioctl. Its failure is not stored in the file.
struct SystemControlRequest : coded_request<ControlCode("UIOC")> {
  std::uint32_t request = 0;
  std::uint64_t argument = 0;
  int result = 0;       // Out.
  int errorNumber = 0;  // Out, when the result is not 0.
};

struct AppendModeRequest : coded_request<ControlCode("SAMI")> {};

struct GetInodeFlagsRequest : coded_request<ControlCode("GUFL")> {
  std::uint32_t flags = 0;  // Out.
};

struct SetInodeFlagsRequest : coded_request<ControlCode("SUFL")> {
  std::uint32_t flags = 0;
};

struct FileTimes {
  std::int64_t modification = 0;
  std::int64_t creation = 0;  // POSIX has none to set.
  std::int64_t access = 0;
};

struct SetFileTimesRequest : coded_request<ControlCode("SFTM")> {
  FileTimes times;
};

// Turns a range into a hole. The size stays.
struct PunchHoleRequest : coded_request<ControlCode("SDAT")> {
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

// Served by directories, as are the requests of backup/backup.h and backup/restore.h.

// Not for symbolic links.
struct SetEntryTimesRequest : coded_request<ControlCode("STME")> {
  Common::StringView name;
  FileTimes times;
};

struct FileSystemTypeRequest : coded_request<ControlCode("GFST")> {
  Common::String name;  // Out, in upper case; empty for an unknown type.
};

// The device that holds the directory, or its nearest ancestor that exists.
struct DeviceRequest : coded_request<ControlCode("GSYP")> {
  const char16_t* path = nullptr;  // Out; the directory's GetFullPath.
  std::uint32_t deviceMajor = 0;   // Out.
  std::uint32_t deviceMinor = 0;   // Out.
};

// The attribute value belongs to other platforms; no POSIX object serves these three.

struct SetEntryValueRequest : coded_request<ControlCode("SMFN")> {
  Common::StringView name;
  std::uint64_t value = 0;
};

struct SetFileValueRequest : coded_request<ControlCode("SMUF")> {
  std::uint64_t value = 0;
};

struct GetEntryValueRequest : coded_request<ControlCode("GMFN")> {
  Common::StringView name;
  std::uint64_t value = 0;  // Out.
};

// These return the error taken from the object that was asked.
Common::Error SendRequest(file_object& object, control_request& request);
Common::Error GetUnixFileFlags(i_dir& dir, Common::StringView name, std::uint32_t& flags);
Common::Error SetEntryAttributeValue(o_dir& dir, Common::StringView name, std::uint64_t value);
Common::Error SetFileAttributeValue(file_object& file, std::uint64_t value);
Common::Error GetEntryAttributeValue(o_dir& dir, Common::StringView name, std::uint32_t& value);

}  // namespace File
