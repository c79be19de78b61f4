#include "por/model/title.h"

namespace Por {

const char* Title::Duplicate(std::string_view text) {
  char* copy = new char[text.size() + 1];
  copy[text.copy(copy, text.size())] = '\0';
  return copy;
}

void Title::Free(const char* text) noexcept { delete[] text; }

}  // namespace Por
