/*
 * Runs the path helpers and the whole-file reads and writes against real files in a temporary
 * directory. Some tests inject a failing system call or lower a process limit to reach errors that
 * a healthy disk does not give. Most checks compare error codes, since callers must be able to
 * tell an absent file from a failed operation.
 */
#include "file/path_utils.h"

#include <sys/resource.h>

#include "file/file_io.h"
#include "tests/file/faults.h"
#include "tests/file/fixture.h"

namespace File {
namespace {

using Common::String;
using Testing::Call;
using Testing::Fault;
using testing::UnorderedElementsAre;
using PathUtils = DirTest;
using WholeFile = DirTest;

std::vector<String> Enumerate(const String& path, bool recursive, bool followLinks) {
  std::vector<String> paths;
  // Returning false keeps the walk going; EnumerateFilesInDirectory returns true only where a
  // callback stopped it, as stopAtG does below.
  const auto collect = [&](const String& name, const String& fullPath) {
    EXPECT_EQ(name, ExtractFileName(fullPath));
    paths.push_back(fullPath);
    return false;
  };
  EXPECT_FALSE(EnumerateFilesInDirectory(path, collect, recursive, followLinks));
  return paths;
}

TEST_F(PathUtils, TellsAbsenceFromFailure) {
  WriteFile(temp / "d/f", "");
  // Both functions accept a file as well as a directory.
  for (const auto exists : {FileExist, DirectoryExist}) {
    EXPECT_TRUE(exists(Path("d")) && exists(Path("d/f")));
    EXPECT_FALSE(exists(Path("d/x")) || exists(Path("x/y")));
  }
  // Here d/f is a regular file, so the lookup fails with ENOTDIR. That is an error, while the
  // plain absence of d/x or x/y is just false.
  EXPECT_ERROR(FileExist(Path("d/f/x")), 0x25E0002);
  EXPECT_ERROR(DirectoryExist(Path("d/f/x")), 0x25E0003);
  EXPECT_EQ(StatFile(Path("d/../d/f")).fullPath, Path("d/f"));
  EXPECT_ERROR(DeleteFile(Path("d")), 0x25E0014);
  DeleteFile(Path("d/f"));
  // Deleting what is already gone succeeds.
  DeleteFile(Path("d/f"));

  const auto error = Testing::ThrownBy([&] { StatFile(Path("d/f")); });
  EXPECT_CODE(error, 0x25E0002);
  EXPECT_CODE(error.GetCause(), kNotFound);
  EXPECT_EQ(error.GetWideString("path"), Path("d/f"));
}

TEST_F(PathUtils, JoinsAndSplitsText) {
  EXPECT_EQ(JoinPath(u"a/", u"b"), u"a/b");
  EXPECT_EQ(JoinPath(u"", u"b"), u"/b");
  EXPECT_EQ(ExtractFileName(u"/a/b/"), u"");
  EXPECT_EQ(ExtractFileName(GetExecutablePath()), u"file_test");
}

TEST_F(PathUtils, FollowsOnlyDirectLinksOfTheTopDirectory) {
  for (const char* name : {"top/f", "top/sub/g", "outside"}) WriteFile(temp / name, "");
  // With links followed, "link" is reported under its target's path. "indirect" leads to another
  // link, "dangling" to nothing and "deep" lies below the top directory, so these three are left
  // out.
  fs::create_symlink("../outside", temp / "top/link");
  fs::create_symlink("link", temp / "top/indirect");
  fs::create_symlink("nowhere", temp / "top/dangling");
  fs::create_symlink("../../outside", temp / "top/sub/deep");
  const String top = Path("top");
  EXPECT_THAT(Enumerate(top, false, false), UnorderedElementsAre(Path("top/f")));
  EXPECT_THAT(Enumerate(top, true, true),
              UnorderedElementsAre(Path("top/f"), Path("top/sub/g"), Path("outside")));
  const auto stopAtG = [](const String& name, const String&) { return name == u"g"; };
  EXPECT_TRUE(EnumerateFilesInDirectory(top, stopAtG, true, false));
}

TEST_F(PathUtils, LinkTargetStartsWhereTheDirectoryReallyIs) {
  for (const char* name : {"target", "real/target"}) WriteFile(temp / name, "");
  fs::create_directory(temp / "real/dir");
  // Seen from real/dir this is real/target. Joined to the text of the alias it would be the other
  // "target", which exists so that the mistake would show.
  fs::create_symlink("../target", temp / "real/dir/link");
  fs::create_symlink("real/dir", temp / "alias");
  EXPECT_THAT(Enumerate(Path("alias"), false, true),
              UnorderedElementsAre(fs::canonical(temp / "real/target").u16string()));
}

TEST_F(PathUtils, EntryThatVanishesDuringTheWalkIsSkipped) {
  for (const char* name : {"a", "b"}) WriteFile(temp / name, "");
  const Testing::ScopedQuirk quirk(Testing::Quirk::UntypedEntries);
  int calls = 0;
  const auto removeTheOther = [&](const String& name, const String&) {
    // The first entry reported removes the other, so one call is expected whichever order the
    // directory lists them in.
    fs::remove(temp / (name == u"a" ? "b" : "a"));
    ++calls;
    return false;
  };
  EXPECT_FALSE(EnumerateFilesInDirectory(Path("."), removeTheOther, false, false));
  EXPECT_EQ(calls, 1);
}

TEST_F(PathUtils, BrokenWalkIsNotReportedAsComplete) {
  EXPECT_ERROR(Enumerate(Path("missing"), false, false), 0x25E0005);
  const Fault fault(Call::Readdir, EIO, 1);
  EXPECT_ERROR(Enumerate(Path("."), false, false), 0x25E0005);
}

TEST_F(WholeFile, RoundTripsWithTheGivenPermissions) {
  WriteBinaryFile(Path("f"), "public", 6);
  EXPECT_EQ(Permissions("f"), 0644u);
  // Rewriting an existing file with a mode changes its permissions too; the write without one
  // below leaves 0600 and does not go back to 0644.
  WriteBinaryFile(Path("f"), "a\0b", 3, 0600);
  EXPECT_EQ(ReadBinaryFile(Path("f")).View(), std::string_view("a\0b", 3));
  EXPECT_EQ(Permissions("f"), 0600u);
  WriteBinaryFile(Path("f"), nullptr, 0);
  EXPECT_EQ(ReadBinaryFile(Path("f")).data, nullptr);
  EXPECT_EQ(Permissions("f"), 0600u);
}

TEST_F(WholeFile, RefusesWhatIsMissingOrTooLarge) {
  EXPECT_ERROR(WriteBinaryFile(Path("no/f"), "x", 1), kNotFound);
  EXPECT_ERROR(WriteBinaryFile(Path("."), "x", 1), 0x25E000A);
  const auto error = Testing::ThrownBy([] { ReadBinaryFile(u"no such file"); });
  EXPECT_CODE(error, 0x25E000B);
  EXPECT_EQ(error.GetWideString("path"), (fs::current_path() / "no such file").u16string());
  WriteFile(temp / "big", "");
  // 2^31 bytes, one more than a signed 32-bit size can hold. Only the length is set, so no data
  // has to be written.
  fs::resize_file(temp / "big", 0x80000000);
  EXPECT_ERROR(ReadBinaryFile(Path("big")), 0x25E0011);
}

TEST_F(WholeFile, LostWriteIsReported) {
  const auto write = [&] { WriteBinaryFile(Path("f"), "12345678", 8); };
  {
    const Fault fault(Call::Fsync, EIO);
    const auto error = Testing::ThrownBy(write);
    EXPECT_CODE(error, 0x25E0013);
    EXPECT_CODE(error.GetCause(), kWriteFailed);
  }
  rlimit usual{};
  getrlimit(RLIMIT_FSIZE, &usual);
  // Lowers the soft limit alone, so that it can be raised again afterwards. With room for 4 of the
  // 8 bytes the write comes back short, which sets no errno, hence the error without a cause.
  const rlimit tight{4, usual.rlim_max};
  setrlimit(RLIMIT_FSIZE, &tight);
  const auto error = Testing::ThrownBy(write);
  setrlimit(RLIMIT_FSIZE, &usual);
  EXPECT_CODE(error, 0x25E0013);
  EXPECT_SUCCESS(error.GetCause());
}

}  // namespace
}  // namespace File
