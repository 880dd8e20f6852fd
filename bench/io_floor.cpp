// The I/O floor of a conversion: a statically linked program that reads the font with one read
// and writes a file of the PL file's size, the least any converter does.
//
// Usage: orvale_io_floor FONT PL-SIZE OUTPUT
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Room for the largest font of the benchmark set (Noto Sans CJK JP, 16.5 MB) and more.
constexpr std::size_t kRoom = 64 * 1024 * 1024;
unsigned char bytes[kRoom];

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int font = open(argv[1], O_RDONLY);
  if (font < 0) return 1;
  const ssize_t got = read(font, bytes, kRoom);
  close(font);
  if (got <= 0) return 1;
  std::size_t left = std::strtoull(argv[2], nullptr, 10);
  const int output = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (output < 0) return 1;
  // The font's bytes stand for the PL text, as often as its size needs.
  while (left > 0) {
    const std::size_t piece =
        left < static_cast<std::size_t>(got) ? left : static_cast<std::size_t>(got);
    if (write(output, bytes, piece) != static_cast<ssize_t>(piece)) return 1;
    left -= piece;
  }
  return close(output) == 0 ? 0 : 1;
}
