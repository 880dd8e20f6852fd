// The font file as the readers see it: a buffered byte stream whose seeks only move a position.
// The buffer is refilled from the file when a read falls outside it, so a seek within the bytes
// already read costs nothing; an input held in memory is one buffer that is never refilled.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvale {

// The size of the file buffer the program reads fonts through: room for the largest table that a
// reader wants to see whole (a CFF or GPOS table, the names of post).
constexpr std::size_t kFontBufferSize = 1024 * 1024;
// A font of up to this size is read whole at the first read, as most TrueType fonts of the byte
// road are. Of a larger one a refill reads the piece the reader asks for, at least kReadPiece
// bytes: copying more would cost time, and in a new process a page fault for every 4 KiB of the
// buffer first touched.
constexpr std::size_t kSmallFontSize = 128 * 1024;
constexpr std::size_t kReadPiece = 16 * 1024;

struct FontInput {
  int fd;                      // the file, or -1 for bytes in memory
  const unsigned char* bytes;  // the buffer: file bytes from bufferStart on, or all the bytes
  unsigned char* buffer;       // room for refills (file input only)
  std::size_t capacity;        // size of buffer
  std::uint64_t bufferStart;   // file position of bytes[0]
  std::size_t bufferLength;    // number of valid bytes
  std::uint64_t position;      // file position of the next byte read
  bool endReached;             // a read met the end of the file since the last seek
  std::uint64_t size;          // the size of a regular file or of the bytes, else kUnknownSize
  // The window read before the current one: a large font is read in pieces into the two halves
  // of the buffer in turn, so that a reader going back and forth between two parts of it (a
  // table and the glyph classes it consults, a string index and its strings) reads neither
  // again. Empty for a font read whole and for bytes in memory.
  const unsigned char* otherBytes;
  std::uint64_t otherStart;
  std::size_t otherLength;
};

constexpr std::uint64_t kUnknownSize = ~std::uint64_t{0};

// Reads the open file fd through buffer; the input does not own either.
void openFileInput(FontInput& input, int fd, unsigned char* buffer, std::size_t capacity);
// Reads size bytes held in memory.
void openMemoryInput(FontInput& input, const unsigned char* bytes, std::size_t size);

// The count bytes at position as a pointer into the buffer, refilled from position when they are
// not all there; nullptr when the input does not hold them or they exceed the buffer. Moves
// nothing; the pointer stays good until the next read through the input.
const unsigned char* peekBytes(FontInput* input, std::uint64_t position, std::size_t count);

// The same when the current window already holds the bytes; nullptr otherwise.
inline const unsigned char* peekBuffered(const FontInput* input, std::uint64_t position,
                                         std::size_t count) {
  if (position < input->bufferStart) return nullptr;
  const std::uint64_t offset = position - input->bufferStart;
  if (offset > input->bufferLength || count > input->bufferLength - offset) return nullptr;
  return input->bytes + offset;
}

// The next byte, or -1 at the end of the file (or on a read error).
int readByte(FontInput* input);
// Reads up to count bytes; returns how many there were.
std::size_t readBytes(FontInput* input, void* target, std::size_t count);

// The next count bytes when the buffer holds them all, moving past them; nullptr otherwise (then
// nothing moves and the caller reads them one by one).
inline const unsigned char* takeBuffered(FontInput* input, std::size_t count) {
  const std::uint64_t offset = input->position - input->bufferStart;
  if (input->position < input->bufferStart || offset + count > input->bufferLength) return nullptr;
  input->position += count;
  return input->bytes + offset;
}

// Whether every byte from position on lies past the end of a file of known size; each read there
// yields all ones.
inline bool isPastEnd(const FontInput* input, std::uint64_t position) {
  return input->size != kUnknownSize && position >= input->size;
}

inline void seekTo(FontInput* input, std::uint64_t position) {
  input->position = position;
  input->endReached = false;
}
inline void skipBytes(FontInput* input, std::uint32_t count) {
  seekTo(input, input->position + count);
}
inline std::uint64_t tellPosition(const FontInput* input) { return input->position; }
inline bool endReached(const FontInput* input) { return input->endReached; }

}  // namespace orvale
