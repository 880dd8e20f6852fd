// A font that is not a regular file (a pipe, /dev/stdin fed by a pipe, a named pipe) gives the
// same PL file as the same bytes in a file, or is refused when it is larger than what is read
// of one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "encoding_road.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

// A font larger than the pipe's buffer (64 KiB) and than what a regular file is read whole up
// to (128 KiB): 24,000 kerning pairs (every pair of its 94 glyphs, and again), with a byte map
// and a Unicode map.
Bytes largeFont() {
  fixture::FontRecipe fontRecipe;
  fixture::CharMap unicode;
  std::map<int, int> bytes;
  for (int code = 33; code < 127; ++code) {
    const int glyph = fontRecipe.addGlyph(code, static_cast<std::uint16_t>(400 + code), -10, 700);
    unicode[static_cast<std::uint32_t>(code)] = glyph;
    bytes[code] = glyph;
  }
  fontRecipe.cmapSubtables = {fixture::byteEncoding(bytes), fixture::unicodeFormat4(unicode)};
  std::vector<fixture::KernPair> pairs;
  for (int i = 0; i < 24000; ++i) {
    const auto left = static_cast<std::uint16_t>(1 + i % 94);
    const auto right = static_cast<std::uint16_t>(1 + i / 94 % 94);
    pairs.push_back({left, right, static_cast<std::int16_t>(-(i % 300))});
  }
  fontRecipe.kern = std::vector<fixture::KernSubtable>{{0x0001, pairs, {}, std::nullopt}};
  return fontRecipe.build();
}

std::string encodingText() {
  road::Names names;
  for (int code = 33; code < 127; ++code) {
    names[code] =
        std::string("uni00") + "0123456789ABCDEF"[code / 16] + "0123456789ABCDEF"[code % 16];
  }
  return road::encodingText(names, "", "PrintableEncoding");
}

struct Font {
  std::string title;
  fs::path path;
  std::vector<std::string> options;
};

// The fonts to read through a pipe: the built one in both roads, the bundled Vera, and where
// installed the fonts of the encoding road that a pipe once cut short.
std::vector<Font> fonts(const support::TempDir& dir) {
  dir.write("large.ttf", largeFont());
  dir.write("printable.enc", encodingText());
  const fs::path encoding = dir.path / "printable.enc";
  std::vector<Font> list = {
      {"built, byte road", dir.path / "large.ttf", {"-q", "-kr"}},
      {"built, encoding road", dir.path / "large.ttf", {"-q", "-e", encoding.string()}},
      {"Vera", fs::path(ORVALE_SOURCE_DIR) / "samples" / "Vera.ttf", {"-q", "-i"}},
  };
  for (const char* path : {"/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    if (fs::exists(path) && !support::findProgram("kpsewhich").empty()) {
      list.push_back({fs::path(path).filename().string(), path, {"-q", "-e", "ec.enc"}});
    }
  }
  return list;
}

std::vector<std::string> withFont(std::vector<std::string> options, const std::string& font) {
  options.push_back(font);
  return options;
}

TEST(PipedInput, GivesThePlFileOfTheSameBytesInAFile) {
  support::TempDir fontDir;
  for (const Font& f : fonts(fontDir)) {
    SCOPED_TRACE(f.title);
    const std::string bytes = support::readFile(f.path);
    ASSERT_GT(bytes.size(), 65536u);
    if (f.title.starts_with("built")) {
      ASSERT_GT(bytes.size(), 131072u);
    }
    // The font as a file named stdin, so that the FileName comment is the same.
    support::TempDir reference;
    reference.write("stdin", bytes);
    const support::Run fromFile = support::runOrvale(withFont(f.options, "stdin"), reference.path);
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;

    // cat font | orvale /dev/stdin
    support::TempDir piped;
    const std::string command = "cat \"$0\" | exec \"$@\" /dev/stdin";
    std::vector<std::string> args = {"-c", command, f.path.string(), support::orvaleBinary()};
    args.insert(args.end(), f.options.begin(), f.options.end());
    const support::Run fromPipe = support::runProgram("/bin/sh", args, piped.path);
    EXPECT_EQ(fromPipe.status, 0) << fromPipe.err;
    EXPECT_EQ(fromPipe.err,
              std::regex_replace(fromFile.err, std::regex("^stdin: ", std::regex::multiline),
                                 "/dev/stdin: "));
    EXPECT_EQ(piped.read("stdin.pl"), reference.read("stdin.pl"));

    // A named pipe under the font's name.
    support::TempDir named;
    ASSERT_EQ(mkfifo((named.path / "stdin").c_str(), 0600), 0);
    const std::string writer = "cat \"$0\" > stdin & exec \"$@\" stdin";
    args[1] = writer;
    const support::Run fromFifo = support::runProgram("/bin/sh", args, named.path);
    EXPECT_EQ(fromFifo.status, 0) << fromFifo.err;
    EXPECT_EQ(fromFifo.err, fromFile.err);
    EXPECT_EQ(named.read("stdin.pl"), reference.read("stdin.pl"));
  }
}

// A pipe is read whole, up to 64 MiB: that much is read (and, being zeros, is no font), one
// byte more is refused with the limit named.
TEST(PipedInput, IsReadWholeUpTo64MiB) {
  struct Case {
    long bytes;
    std::string err;
  };
  const std::vector<Case> cases = {
      {67108864,
       "/dev/stdin: Unsupported version of sfnt 0\n"
       "stdin.pl could not be made because of error(s).\n"},
      {67108865,
       "/dev/stdin: Not a regular file, so it is read whole first, and it is larger than "
       "67108864 bytes (64 MiB), the most that is read.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    support::TempDir dir;
    const std::string command =
        "head -c " + std::to_string(c.bytes) + " /dev/zero | exec \"$0\" -q /dev/stdin";
    const support::Run r =
        support::runProgram("/bin/sh", {"-c", command, support::orvaleBinary()}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.listing(), std::vector<std::string>{});
  }
}

}  // namespace
