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
  input = FontInput{fd, buffer, buffer, capacity, 0, 0, 0, false, size};
}

void openMemoryInput(FontInput& input, const unsigned char* bytes, std::size_t size) {
  input = FontInput{-1, bytes, nullptr, 0, 0, size, 0, false, size};
}

// Fills the buffer with the bytes from the current position, at least needed of them where the
// file has them: the whole buffer the first time, a window of it later. False at the end of the
// file.
static bool refill(FontInput* input, std::size_t needed = 1) {
  if (input->fd < 0) return false;
  std::size_t wanted = input->capacity;
  if (input->bufferLength > 0 && wanted > kRefillWindow) {
    wanted = needed > kRefillWindow ? needed : kRefillWindow;
    if (wanted > input->capacity) wanted = input->capacity;
  }
  ssize_t got = pread(input->fd, input->buffer, wanted, static_cast<off_t>(input->position));
  // A pipe cannot be read at a position, only onward from where it stands.
  if (got < 0 && errno == ESPIPE && input->position == input->bufferStart + input->bufferLength) {
    got = read(input->fd, input->buffer, wanted);
  }
  if (got <= 0) return false;
  input->bufferStart = input->position;
  input->bufferLength = static_cast<std::size_t>(got);
  return true;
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
  if (available(input) < count) refill(input, count);
  const unsigned char* bytes =
      available(input) >= count ? input->bytes + (position - input->bufferStart) : nullptr;
  input->position = saved;
  return bytes;
}

int readByte(FontInput* input) {
  if (available(input) == 0 && !refill(input)) {
    input->endReached = true;
    return -1;
  }
  return input->bytes[input->position++ - input->bufferStart];
}

std::size_t readBytes(FontInput* input, void* target, std::size_t count) {
  unsigned char* out = static_cast<unsigned char*>(target);
  std::size_t done = 0;
  while (done < count) {
    if (available(input) == 0 && !refill(input)) {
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
