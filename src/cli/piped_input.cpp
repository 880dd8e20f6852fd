#include "cli/piped_input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/output_file.h"

namespace orvale {

CopyResult copyIntoMemory(int fd, unsigned char* buffer, std::size_t size, int& copy, int& error) {
  copy = memfd_create("orvale-font", MFD_CLOEXEC);
  if (copy < 0) {
    error = errno;
    return CopyResult::kFailed;
  }
  std::uint64_t total = 0;
  while (true) {
    const ssize_t got = read(fd, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      break;
    }
    if (got == 0) return CopyResult::kCopied;
    total += static_cast<std::uint64_t>(got);
    if (total > kPipedFontMax) {
      close(copy);
      return CopyResult::kTooLarge;
    }
    error = writeAll(copy, buffer, static_cast<std::size_t>(got));
    if (error != 0) break;
  }
  close(copy);
  return CopyResult::kFailed;
}

int openFont(const char* path, unsigned char* buffer, std::size_t size, struct stat& status,
             std::FILE* console) {
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    std::fprintf(console, "%s: %s\n", path, std::strerror(errno));
    return -1;
  }
  // A directory opens but cannot be read as a font.
  if (fstat(file, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(file);
    std::fprintf(console, "%s: %s\n", path, std::strerror(EISDIR));
    return -1;
  }
  if (S_ISREG(status.st_mode)) return file;
  int copy = -1;
  int error = 0;
  const CopyResult result = copyIntoMemory(file, buffer, size, copy, error);
  close(file);
  if (result == CopyResult::kTooLarge) {
    std::fprintf(console,
                 "%s: Not a regular file, so it is read whole first, and it is larger than "
                 "%llu bytes (64 MiB), the most that is read.\n",
                 path, static_cast<unsigned long long>(kPipedFontMax));
    return -1;
  }
  if (result == CopyResult::kFailed) {
    std::fprintf(console, "%s: %s\n", path, std::strerror(error));
    return -1;
  }
  return copy;
}

}  // namespace orvale
