// A regular font file mapped into memory, read-only: the conversion reads it as bytes in
// memory, and only the pages it reaches are brought in (no copy into a buffer).
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvale {

struct MappedFont {
  const unsigned char* bytes;  // nullptr when nothing is mapped
  std::size_t size;
};

// Maps the whole of the open file of size bytes; false, with nothing mapped, when it cannot be
// (an empty file, a file system that does not map files): the font is read through the buffer
// then.
bool mapFont(int fd, std::uint64_t size, MappedFont& mapped);
// The same for the open file fd when it is a regular file (a font copied from a pipe is one);
// false, with nothing mapped, for anything else.
bool mapRegularFont(int fd, MappedFont& mapped);
// Unmaps what mapFont mapped, if anything.
void unmapFont(MappedFont& mapped);

}  // namespace orvale
