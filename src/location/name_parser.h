// From the file name of one volume to the name of its archive.
#pragma once

#include <memory>

#include "common/non_copyable.h"
#include "common/text/string.h"

namespace Backup::Impl {

// True for the extensions ".kzr" and ".kzrx" in any case.
bool IsArchiveFileName(Common::StringView text);

// Stateless. Some rules cut more than seems right; they must give the names that existing archives
// already have.
// Being stateless, it may be used on any thread.
class NameParser : Common::NonCopyable {
 public:
  virtual ~NameParser() = default;

  // A name that is not a volume's comes back unchanged.
  virtual Common::String Parse(Common::StringView fileName) const = 0;
  // Whether this letter for the kind of backup is cut off when it ends a name on its own.
  virtual bool RemovesLoneKindLetter(char16_t letter) const = 0;
  // Whether the name ends with a date, whose digits then are no volume number.
  virtual bool IsDateSuffixed(Common::StringView name) const = 0;
};

// For volumes in folders and on media, and for volumes in online storage.
std::unique_ptr<NameParser> CreateFolderNameParser();
std::unique_ptr<NameParser> CreateOnlineNameParser();

}  // namespace Backup::Impl
