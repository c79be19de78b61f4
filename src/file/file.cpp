#include "file/file.h"

#include "file/errors.h"
#include "file/messages.h"

namespace File {

std::uint64_t raccess_file::GetSize() {
  const std::int64_t position = MovePosition(0);
  const std::int64_t size = SeekEnd(0);
  SetPosition(position);
  return size;
}

void raccess_file::Unlock(std::uint64_t, std::uint64_t) {
  if (!Bad()) SetError(NotSupported());
}

void ri_file::LockShared(std::uint64_t, std::uint64_t, bool) {
  if (!Bad()) SetError(NotSupported());
}

void ro_file::LockExclusive(std::uint64_t, std::uint64_t, bool) {
  if (!Bad()) SetError(NotSupported());
}

void ReadExact(i_file& file, void* buffer, std::size_t size) {
  if (file.Read(buffer, size) < size && !file.Bad()) file.SetError({kNoMoreData, ShortReadKey});
}

void WriteExact(o_file& file, const void* data, std::size_t size) {
  if (file.Write(data, size) < size && !file.Bad()) file.SetError({kNoSpace, ShortWriteKey});
}

}  // namespace File
