#include <filesystem>
#include <string>

#include <gmock/gmock.h>

#include "common/text/utf8.h"
#include "host/components/token_authority.h"
#include "host/state/file_calls.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"

namespace Host {
namespace {

namespace fs = std::filesystem;

SecretKey KeyOf(std::uint8_t byte) {
  SecretKey key;
  key.fill(byte);
  return key;
}

// A hard link of another serving folder's mark, beside a copy of that folder's key, vouches for
// nothing: the key is not the one that this folder's host signs with.
TEST(TokenMark, AnotherServedFoldersMarkLinkedInVouchesForNoKey) {
  const Testing::TempDir top;
  const fs::path mine = top / "mine";
  const fs::path other = top / "other";
  for (const fs::path& folder : {mine, other}) fs::create_directory(folder);
  const Common::FileDescriptor myMark = MarkServedTokenKey(mine, KeyOf(1));
  const Common::FileDescriptor otherMark = MarkServedTokenKey(other, KeyOf(2));
  EXPECT_EQ(IsServedTokenKey(mine, KeyOf(1)), true);
  EXPECT_EQ(IsServedTokenKey(mine, KeyOf(2)), false);

  fs::remove(mine / kServedTokenKeyFile);
  fs::create_hard_link(other / kServedTokenKeyFile, mine / kServedTokenKeyFile);
  EXPECT_EQ(IsServedTokenKey(mine, KeyOf(2)), false);
  EXPECT_EQ(IsServedTokenKey(mine, KeyOf(1)), false);
  EXPECT_EQ(IsServedTokenKey(other, KeyOf(2)), true);
}

// Another process that puts its own mark in place between the host's writing and locking it gets
// no lock of the host's on a mark that it did not write.
TEST(TokenMark, AMarkReplacedAsItIsWrittenIsRefused) {
  const Testing::TempDir folder;
  const fs::path mark = folder / kServedTokenKeyFile;
  const fs::path foreign = folder / "foreign";
  {
    const Common::FileDescriptor held = MarkServedTokenKey(folder.Path(), KeyOf(2));
    fs::copy_file(mark, foreign);
  }
  // The last call of its writing syncs the folder, once the mark has its path.
  SetFileFaults([&](FileCall call, const fs::path& path) {
    if (call == FileCall::kSync && path == folder.Path() && fs::exists(mark)) {
      fs::rename(foreign, mark);
    }
    return 0;
  });
  const Common::Error error =
      Testing::ThrownBy([&] { return MarkServedTokenKey(folder.Path(), KeyOf(1)); });
  SetFileFaults({});
  EXPECT_EQ(Common::ConvertToUtf8(error.GetText()),
            mark.string() + " was replaced as the host wrote it");
  EXPECT_EQ(IsServedTokenKey(folder.Path(), KeyOf(2)), std::nullopt);
}

}  // namespace
}  // namespace Host
