/*
 * Gives file tests an empty folder, a directory object for it and helpers that look at entries
 * directly.
 */
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gmock/gmock.h>

#include "file/errors.h"
#include "file/file_name.h"
#include "file/posix/posix_dir.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"

#define EXPECT_CODE(error, code) EXPECT_TRUE(::Testing::HasCode(error, code))

namespace File {

namespace fs = std::filesystem;
using Testing::ReadFile;
using Testing::WriteFile;

// An empty folder and a directory object for it.
class DirTest : public testing::Test {
 protected:
  // Fixes the modes of new files: 0666 becomes 0644 whatever the user's own mask is.
  DirTest() { umask(022); }

  Common::String Path(std::string_view name) const {
    return ConvertFileNameToString((temp / name).native());
  }

  struct stat Stat(std::string_view name) const {
    struct stat status {};
    // Describes a link itself and not its target.
    EXPECT_EQ(lstat((temp / name).c_str(), &status), 0) << name;
    return status;
  }

  mode_t Permissions(std::string_view name) const { return Stat(name).st_mode & ALLPERMS; }

  // Must stay above the directory object, which is built from its path.
  Testing::TempDir temp;
  posix_dir dir{temp.Path()};
};

}  // namespace File
