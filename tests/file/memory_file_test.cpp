/*
 * Checks the position, the size limit and the error state of a file held in memory.
 */
#include "file/memory_file.h"

#include "file/control.h"
#include "tests/file/fixture.h"

namespace File {
namespace {

TEST(MemoryFile, FillsGapsOverwritesAndTruncates) {
  const auto file = Common::CreateMemoryFile();
  const auto contents = [&] { return std::string(file->GetData(), file->GetSize()); };
  EXPECT_EQ(file->GetData(), nullptr);
  // The position may lie past the end. "abc" at 2 fills bytes 0 and 1 with zeros; going back from
  // 5 to 4, "XY" replaces "c" and adds a byte.
  EXPECT_EQ(file->SeekEnd(2), 2);
  WriteExact(*file, "abc", 3);
  EXPECT_EQ(file->MovePosition(-1), 4);
  WriteExact(*file, "XY", 2);
  EXPECT_EQ(contents(), std::string("\0\0abXY", 6));

  char buffer[8] = {};
  // The position stays at 6, past the new end, so the next read gets nothing.
  file->Truncate(4);
  EXPECT_EQ(file->Read(buffer, 8), 0u);
  file->SetPosition(2);
  EXPECT_EQ(file->Read(buffer, 8), 2u);
  EXPECT_STREQ(buffer, "ab");
  for (const std::int64_t outside : {std::int64_t{-1}, Common::MemoryFile::kMaxSize}) {
    file->SetPosition(outside);
    EXPECT_EQ(file->Write("x", 1) + file->Read(buffer, 1), 0u);
  }
  EXPECT_SUCCESS(file->TakeError());
  // Still at the size limit from the last round. Unlike the plain calls, the exact ones turn a
  // short count into an error.
  WriteExact(*file, "x", 1);
  EXPECT_CODE(file->TakeError(), kNoSpace);
  ReadExact(*file, buffer, 1);
  EXPECT_CODE(file->TakeError(), kNoMoreData);
}

TEST(MemoryFile, FirstErrorBlocksTheFileUntilItIsTaken) {
  const auto file = Common::CreateMemoryFile();
  // Too large, so this sets the error; the calls after it neither write nor replace it.
  file->Truncate(Common::MemoryFile::kMaxSize + 1);
  WriteExact(*file, "x", 1);
  file->LockShared(0, 1, true);
  AppendModeRequest request;
  file->IOCTL(request);
  EXPECT_EQ(file->GetSize(), 0u);
  EXPECT_CODE(file->TakeError(), kWriteFailed);
  EXPECT_SUCCESS(file->TakeError());
  EXPECT_CODE(SendRequest(*file, request), kNotSupported);
}

}  // namespace
}  // namespace File
