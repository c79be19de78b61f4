// Stands in for libFuzzer where there is none: runs a target on one file, or on those of a folder.

#include <filesystem>
#include <iostream>
#include <vector>

#include "tests/fuzz/harness.h"
#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " FILE|FOLDER\n";
    return 2;
  }
  std::vector<fs::path> files{argv[1]};
  if (fs::is_directory(argv[1])) files.assign(fs::directory_iterator(argv[1]), {});
  Fuzz::Require(!files.empty(), "there is an input");

  for (const fs::path& file : files) {
    std::cerr << file.string() << '\n';
    const std::string text = Testing::ReadFile(file);
    // Without a terminator, so that the sanitizer sees a read beyond the end.
    const std::vector<std::uint8_t> input(text.begin(), text.end());
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
}
