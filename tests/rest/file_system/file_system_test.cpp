#include "rest/file_system/file_system.h"

#include <gtest/gtest.h>

#include "rest/file_system/file_manager.h"
#include "tests/support/rest/call.h"

namespace ZqmRestApi {
namespace {

struct FileSystem : testing::Test, FileManagement::FileManager {
  FileSystem() { components.Add<FileManager>(Runtime::ComponentId::FileManager, *this); }

  Common::Error ListFolder(const Common::String& path, const Common::Credentials&,
                           FileManagement::ListMode,
                           std::vector<FileManagement::FileSystemEntry>& entries) override {
    listed = path;
    entries = {{u"a", 1ull << 40, true, 3, 2}, {u"b", 0, false, 3, 0x1'FFFF'FFFF}};
    return {};
  }
  Testing::Answer List(std::string query) {
    return Testing::Call(GetFileSystemItems, components, {.query = std::move(query)});
  }

  Host::ComponentTable components;
  Common::String listed;
};

TEST_F(FileSystem, ThePathIsDecodedOnce) {
  const std::pair<const char*, Common::String> cases[] = {
      {"path=%2Fa+b%2541", u"/a+b%41"},
      {"path=/%C3%A9", u"/é"},
      {"path=/\xC3\xA9", u"/é"},
      {"path=/\xE9", u"/é"},
      {"", u""},
  };
  for (const auto& [query, path] : cases) {
    EXPECT_EQ(List(query).status, 200) << query;
    EXPECT_EQ(listed, path) << query;
  }
  for (const char* query : {"path=/%zz/", "path=/%FF/"}) {
    EXPECT_NE(List(query).status, 200) << query;
    EXPECT_EQ(listed, u"");
  }
}

TEST_F(FileSystem, AnEntryShowsTheLargerOfItsTypes) {
  EXPECT_EQ(List("").json, Testing::ParseJson(R"([
      {"name": "a", "size": 1099511627776, "isHidden": 1, "type": 3},
      {"name": "b", "size": 0, "isHidden": 0, "type": -1}])"));
}

}  // namespace
}  // namespace ZqmRestApi
