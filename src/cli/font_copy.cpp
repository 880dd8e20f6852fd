#include "cli/font_copy.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvale {

namespace {

// The copy's buffer, once for the run.
unsigned char copyBuffer[1 << 16];

// Copies every byte of input, read by position from its start, to output.
int copyBytes(int input, int output) {
  off_t position = 0;
  for (;;) {
    const ssize_t got = pread(input, copyBuffer, sizeof copyBuffer, position);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    const int error = writeAll(output, copyBuffer, static_cast<std::size_t>(got));
    if (error != 0) return error;
    position += got;
  }
}

}  // namespace

int copyFontFile(int input, OutputFile& copy, const char* path, std::FILE* console) {
  int error = createOutput(copy, path);
  if (error == 0) error = copyBytes(input, copy.fd);
  if (error == 0) error = closeOutput(copy);
  if (error == 0) return 0;
  discardOutput(copy);
  std::fprintf(console, "%s: %s\n", path, std::strerror(error));
  return 1;
}

}  // namespace orvale
