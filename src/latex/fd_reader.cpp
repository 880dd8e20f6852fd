#include "latex/fd_reader.h"

#include <cstring>

namespace orvale {

namespace {

constexpr int kLineMax = 1024;

// The text of the brace group at *at into field (size bytes), and *at past its closing brace;
// false when there is none or it does not fit.
bool takeGroup(const char*& at, char* field, std::size_t size) {
  if (*at != '{') return false;
  const char* const end = std::strchr(at, '}');
  if (end == nullptr || static_cast<std::size_t>(end - at - 1) >= size) return false;
  std::memcpy(field, at + 1, static_cast<std::size_t>(end - at - 1));
  field[end - at - 1] = '\0';
  at = end + 1;
  return true;
}

}  // namespace

int readFdFonts(std::FILE* in, const char* encoding, const char* family, FdFont* fonts, int max) {
  constexpr char kKey[] = "\\DeclareFontShape";
  char line[kLineMax];
  int count = 0;
  while (count < max && std::fgets(line, sizeof line, in) != nullptr) {
    const char* at = line;
    if (std::strncmp(at, kKey, sizeof kKey - 1) != 0) continue;
    at += sizeof kKey - 1;
    char lineEncoding[kFdTfmNameSize];
    char lineFamily[kFdTfmNameSize];
    char size[kFdTfmNameSize + 8];
    FdFont& font = fonts[count];
    if (!takeGroup(at, lineEncoding, sizeof lineEncoding) ||
        !takeGroup(at, lineFamily, sizeof lineFamily) ||
        !takeGroup(at, font.series, sizeof font.series) ||
        !takeGroup(at, font.shape, sizeof font.shape) || !takeGroup(at, size, sizeof size)) {
      continue;
    }
    if (std::strcmp(lineEncoding, encoding) != 0 || std::strcmp(lineFamily, family) != 0 ||
        std::strncmp(size, "<-> ", 4) != 0 || std::strchr(size + 4, ' ') != nullptr ||
        size[4] == '\0' || std::strlen(size + 4) >= sizeof font.tfmName) {
      continue;
    }
    std::memcpy(font.tfmName, size + 4, std::strlen(size + 4) + 1);
    ++count;
  }
  return count;
}

}  // namespace orvale
