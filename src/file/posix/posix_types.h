// Conversions between this layer's values and the system's.
#pragma once

#include <sys/stat.h>
#include <sys/time.h>

#include <array>
#include <optional>
#include <utility>

#include "file/control.h"
#include "file/dir_iterator.h"

namespace File {

inline constexpr std::pair<EntryType, mode_t> kEntryFormats[] = {
    {EntryType::Regular, S_IFREG},     {EntryType::CharacterDevice, S_IFCHR},
    {EntryType::BlockDevice, S_IFBLK}, {EntryType::Fifo, S_IFIFO},
    {EntryType::Socket, S_IFSOCK},     {EntryType::SymLink, S_IFLNK},
    {EntryType::Directory, S_IFDIR},
};

constexpr std::optional<EntryType> EntryTypeOf(mode_t mode) {
  for (const auto& [type, format] : kEntryFormats) {
    if (format == (mode & S_IFMT)) return type;
  }
  return std::nullopt;
}

// The S_IFMT bits; 0 when POSIX has no such type.
constexpr mode_t FormatOf(EntryType wanted) {
  for (const auto& [type, format] : kEntryFormats) {
    if (type == wanted) return format;
  }
  return 0;
}

// The argument of utimes and futimes.
constexpr std::array<timeval, 2> ToTimevals(const FileTimes& times) {
  // Rounds down, as the microseconds must not be negative for a time before 1970.
  const auto split = [](std::int64_t milliseconds) {
    const std::int64_t rest = milliseconds % 1000;
    return rest < 0 ? timeval{milliseconds / 1000 - 1, (rest + 1000) * 1000}
                    : timeval{milliseconds / 1000, rest * 1000};
  };
  return {split(times.access), split(times.modification)};
}

}  // namespace File
