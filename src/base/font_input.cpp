#include "base/font_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvale {

void openFileInput(FontInput& input, int fd, unsigned char* buffer, std::size_t capacity) {
  struct stat status;
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const std::uint64_t size = regular ? static_cast<std::uint64_t>(status.st_size) : kUnknownSize;
  input = FontInput{fd, buffer, buffer, capacity, 0, 0, 0, false, size, nullptr, 0, 0};
}

void openMemoryInput(FontInput& input, const unsigned char* bytes, std::size_t size) {
  input = FontInput{-1, bytes, nullptr, 0, 0, size, 0, false, size, nullptr, 0, 0};
}

// Fills a window with the bytes from the current position, at least needed of them where the
// file has them: a small font whole into the whole buffer, else a piece into the half of the
// buffer that the current window does not hold (the current window becomes the other one).
// False at the end of the file.
static bool refill(FontInput* input, std::size_t needed = 1) {
  if (input->fd < 0) return false;
  const std::size_t half = input->capacity / 2;
  const bool whole = input->size == kUnknownSize || input->size <= kSmallFontSize ||
                     half < kReadPiece || needed > half;
  std::size_t wanted = whole ? input->capacity : needed > kReadPiece ? needed : kReadPiece;
  if (wanted > input->capacity) wanted = input->capacity;
  unsigned char* target = input->buffer;
  if (!whole && input->bytes == input->buffer && input->bufferLength > 0) target += half;
  ssize_t got = pread(input->fd, target, wanted, static_cast<off_t>(input->position));
  // A pipe cannot be read at a position, only onward from where it stands.
  if (got < 0 && errno == ESPIPE && input->position == input->bufferStart + input->bufferLength) {
    got = read(input->fd, target, wanted);
  }
  if (got <= 0) return false;
  if (whole) {
    input->otherBytes = nullptr;
    input->otherLength = 0;
  } else {
    // A window read whole into the buffer keeps only its lower half, which the piece spared.
    input->otherBytes = input->bytes;
    input->otherStart = input->bufferStart;
    input->otherLength = input->bufferLength < half ? input->bufferLength : half;
  }
  input->bytes = target;
  input->bufferStart = input->position;
  input->bufferLength = static_cast<std::size_t>(got);
  return true;
}

// Makes the other window the current one when it holds count bytes from position.
static bool switchWindows(FontInput* input, std::uint64_t position, std::size_t count) {
  if (input->otherBytes == nullptr || position < input->otherStart) return false;
  const std::uint64_t offset = position - input->otherStart;
  if (offset >= input->otherLength || count > input->otherLength - offset) return false;
  const unsigned char* const bytes = input->bytes;
  const std::uint64_t start = input->bufferStart;
  const std::size_t length = input->bufferLength;
  input->bytes = input->otherBytes;
  input->bufferStart = input->otherStart;
  input->bufferLength = input->otherLength;
  input->otherBytes = bytes;
  input->otherStart = start;
  input->otherLength = length;
  return true;
}

// Brings count bytes from the current position into the current window: from the other one, or
// by a refill. False when the file does not have them all there.
static bool bring(FontInput* input, std::size_t count) {
  return switchWindows(input, input->position, count) || refill(input, count);
}

// The number of buffered bytes from the current position on.
static std::size_t available(const FontInput* input) {
  if (input->position < input->bufferStart) return 0;
  const std::uint64_t offset = input->position - input->bufferStart;
  return offset < input->bufferLength ? input->bufferLength - static_cast<std::size_t>(offset) : 0;
}

const unsigned char* peekBytes(FontInput* input, std::uint64_t position, std::size_t count) {
  const unsigned char* buffered = peekBuffered(input, position, count);
  if (buffered != nullptr) return buffered;
  const std::uint64_t saved = input->position;
  input->position = position;
  if (available(input) < count) bring(input, count);
  const unsigned char* bytes =
      available(input) >= count ? input->bytes + (position - input->bufferStart) : nullptr;
  input->position = saved;
  return bytes;
}

int readByte(FontInput* input) {
  if (available(input) == 0 && !bring(input, 1)) {
    input->endReached = true;
    return -1;
  }
  return input->bytes[input->position++ - input->bufferStart];
}

std::size_t readBytes(FontInput* input, void* target, std::size_t count) {
  unsigned char* out = static_cast<unsigned char*>(target);
  std::size_t done = 0;
  while (done < count) {
    if (available(input) == 0 && !bring(input, 1)) {
      input->endReached = true;
      break;
    }
    std::size_t chunk = available(input);
    if (chunk > count - done) chunk = count - done;
    std::memcpy(out + done, input->bytes + (input->position - input->bufferStart), chunk);
    input->position += chunk;
    done += chunk;
  }
  return done;
}

}  // namespace orvale
