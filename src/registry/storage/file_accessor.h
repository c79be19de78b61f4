#pragma once

#include <functional>
#include <memory>

#include "common/error/error.h"
#include "common/thread/lock.h"
#include "file/dir.h"
#include "xml/element.h"

namespace Common::Registry {

// Reads and replaces one key file. Processes are ordered by a record lock on its byte 0, which the
// other programs that use these files take too; threads by a process-wide mutex per path. One
// thread uses an accessor at a time.
class FileAccessor {
 public:
  struct Content {
    Xml::XmlDocument document;  // Null for an empty file and for one that does not parse.
    bool isEmpty = true;
  };
  using Rewriter = std::function<Error(const Content& onDisk, Xml::XmlDocument& replacement)>;

  FileAccessor(std::unique_ptr<File::rio_dir> dir, StringView fileName);

  // Null when the file cannot be opened, locked, read or parsed.
  Xml::XmlDocument Read();

  // Replaces the file, in one step and with its permissions, by what `rewriter` makes of its
  // present content; a missing file counts as empty. Any failure leaves everything as it was.
  Error Rewrite(const Rewriter& rewriter);

  // Waits for a writer that is at work. A missing file counts as removed.
  Error Remove();

 private:
  // With `created`, a missing file is created and that is told; without, it is kNotFound.
  Error OpenExclusive(std::unique_ptr<File::rio_file>& file, bool* created);
  Error WriteTemporary(const Xml::XmlDocument& document, const File::rio_file& replaced);
  Error ReplaceWith(const Xml::XmlDocument& document, const File::rio_file& replaced);

  const std::unique_ptr<File::rio_dir> dir_;
  const String name_;
  const String temporaryName_;
  PlainMutex& pathMutex_;
};

}  // namespace Common::Registry
