#include "file/control.h"

namespace File {

using Common::Error;

Error SendRequest(file_object& object, control_request& request) {
  object.IOCTL(request);
  return object.TakeError();
}

Error GetUnixFileFlags(i_dir& dir, Common::StringView name, std::uint32_t& flags) {
  const auto file = dir.OpenRead(name, true);
  if (!file) return dir.TakeError();
  GetInodeFlagsRequest request;
  Error error = SendRequest(*file, request);
  flags = request.flags;
  return error;
}

Error SetEntryAttributeValue(o_dir& dir, Common::StringView name, std::uint64_t value) {
  SetEntryValueRequest request;
  request.name = name;
  request.value = value;
  return SendRequest(dir, request);
}

Error SetFileAttributeValue(file_object& file, std::uint64_t value) {
  SetFileValueRequest request;
  request.value = value;
  return SendRequest(file, request);
}

Error GetEntryAttributeValue(o_dir& dir, Common::StringView name, std::uint32_t& value) {
  GetEntryValueRequest request;
  request.name = name;
  Error error = SendRequest(dir, request);
  value = static_cast<std::uint32_t>(request.value);
  return error;
}

}  // namespace File
