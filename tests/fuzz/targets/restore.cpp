// Input: the streams of one entry, each a kind (u8), a size (u8) and that many bytes. They are
// restored into a temporary folder, beside a file that a link may point to.

#include "file/backup/restore.h"

#include <sys/stat.h>

#include "file/errors.h"
#include "file/posix/posix_dir.h"
#include "tests/fuzz/harness.h"
#include "tests/fuzz/memory_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Cuts the input into streams as the restore asks for them. The bytes 05 03 61 62 63 give one
// stream of kind 5 with the content "abc", and then the end.
class InputChunks final : public File::RestoreChunkSource {
 public:
  explicit InputChunks(std::string_view input) : rest_(input) {}

  std::unique_ptr<File::i_file> NextChunk(File::StreamKind& kind) override {
    if (rest_.size() < 2) return nullptr;
    kind = static_cast<File::StreamKind>(rest_[0]);
    // The cast keeps a size from 128 up from turning negative where char is signed. A size beyond
    // the end is cut: 10 with four bytes left gives four.
    const std::string_view bytes = rest_.substr(2, static_cast<std::uint8_t>(rest_[1]));
    // Advances by what was taken, not by the stated size, as removing more than is left is
    // undefined.
    rest_.remove_prefix(2 + bytes.size());
    return Fuzz::FileOf(bytes);
  }

 private:
  std::string_view rest_;
};

struct Folder : Testing::TempDir {
  Folder() { Testing::WriteFile(*this / "other", "content"); }

  auto StateOfOther() const {
    struct stat info {};
    // Looks at the entry itself, so a link put in the file's place shows. The change time also
    // betrays a mode that was set and then set back.
    lstat((*this / "other").c_str(), &info);
    return std::tuple(info.st_mode, info.st_uid, info.st_gid, info.st_size, info.st_ctim.tv_sec,
                      info.st_ctim.tv_nsec);
  }
};

}  // namespace

void Fuzz::Run(std::string_view input) {
  static const Folder folder;
  static const auto stateOfOther = folder.StateOfOther();

  InputChunks chunks(input);
  File::RestoreRequest request;
  request.source = &chunks;
  request.name = u"entry";
  File::posix_dir dir(folder.Path());
  dir.IOCTL(request);

  // Does not follow a link, so one that points nowhere still counts as an entry.
  const fs::file_status entry = fs::symlink_status(folder / "entry");
  if (dir.Bad()) {
    if (dir.GetError().GetCode() != File::kRestoreFailed) FailOn(dir.GetError());
    Require(!fs::exists(entry) || fs::is_directory(entry), "a failure removes the entry");
  } else {
    Require(fs::exists(entry), "a success leaves the entry");
  }
  // The folder serves the next input too. This removes a link and not its target, and throws for a
  // directory that is not empty.
  fs::remove(folder / "entry");
  Require(folder.StateOfOther() == stateOfOther &&
              std::ranges::distance(fs::directory_iterator(folder.Path())) == 1,
          "nothing but the entry is touched");
}
