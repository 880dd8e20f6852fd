#include "cli/mapped_font.h"

#include <sys/mman.h>
#include <sys/stat.h>

namespace orvale {

bool mapFont(int fd, std::uint64_t size, MappedFont& mapped) {
  mapped = MappedFont{nullptr, 0};
  if (size == 0 || size > SIZE_MAX) return false;
  const auto length = static_cast<std::size_t>(size);
  void* const at = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
  if (at == MAP_FAILED) return false;
  mapped = MappedFont{static_cast<const unsigned char*>(at), length};
  return true;
}

bool mapRegularFont(int fd, MappedFont& mapped) {
  mapped = MappedFont{nullptr, 0};
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
         mapFont(fd, static_cast<std::uint64_t>(status.st_size), mapped);
}

void unmapFont(MappedFont& mapped) {
  if (mapped.bytes != nullptr) munmap(const_cast<unsigned char*>(mapped.bytes), mapped.size);
  mapped = MappedFont{nullptr, 0};
}

}  // namespace orvale
