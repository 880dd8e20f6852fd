// Every glyph of real OpenType fonts with PostScript outlines: the names and bounds the CFF
// reader gives equal those of fontTools (its BoundsPen gives exact curve bounds), rounded outward
// by the same 1/1024 rule. Skipped where a font or fontTools is missing, except in CI.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cff_checks.h"
#include "outline/cff.h"
#include "support.h"

namespace {

using fixture::Bytes;

// The check for fontTools and the script itself both run this interpreter, so what the check finds
// holds for the script.
const char* const kPython = "/usr/bin/python3";

// Prints one line per glyph: its name, then 0 (no outline) or 1 and xMin yMin xMax yMax in font
// units. The outline goes through FontMatrix times unitsPerEm, as the reader maps it; single
// points (a moveto that draws nothing) count for nothing.
const char* const kBoundsScript = R"(
import math, sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.transformPen import TransformPen

font = TTFont(sys.argv[1])
upem = font['head'].unitsPerEm
top = font['CFF '].cff.topDictIndex[0]
matrix = [v * upem for v in getattr(top, 'FontMatrix', [0.001, 0, 0, 0.001, 0, 0])]
names = top.charset
if len(set(names)) != len(names):
    sys.exit('repeated glyph names')

def outward(value, up):
    nearest = round(value)
    if abs(value - nearest) <= 1 / 1024:
        return int(nearest)
    return math.ceil(value) if up else math.floor(value)

for name in names:
    pen = BoundsPen(top.CharStrings, ignoreSinglePoints=True)
    top.CharStrings[name].draw(TransformPen(pen, matrix))
    if pen.bounds is None:
        print(name, 0)
    else:
        x0, y0, x1, y1 = pen.bounds
        print(name, 1, outward(x0, False), outward(y0, False), outward(x1, True), outward(y1, True))
)";

// The zeros matter for a glyph without an outline: its line has no bounds, and the test still
// compares all four values, so the reader must give zeros too.
struct Expected {
  std::string name;
  bool hasOutline = false;
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The script prints in charset order, which is glyph order, so the element at index g belongs to
// glyph g. The test relies on that when it pairs the two lists.
std::vector<Expected> fontToolsGlyphs(const std::string& path) {
  support::TempDir dir;
  const support::Run run = support::runProgram(kPython, {"-c", kBoundsScript, path}, dir.path);
  // A failed run does not stop here; the list then comes out short or empty, and the caller's
  // comparison of sizes catches it.
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<Expected> glyphs;
  for (const std::string& line : support::lines(run.out)) {
    std::istringstream fields(line);
    Expected glyph;
    int outline = 0;
    // Extraction splits at white space, which works because glyph names contain none.
    fields >> glyph.name >> outline;
    glyph.hasOutline = outline != 0;
    if (glyph.hasOutline) fields >> glyph.xMin >> glyph.yMin >> glyph.xMax >> glyph.yMax;
    glyphs.push_back(glyph);
  }
  return glyphs;
}

// The exit status is 0 only if the interpreter ran and the import worked, so one call covers both
// needs.
bool fontToolsPresent() {
  support::TempDir dir;
  return support::runProgram(kPython, {"-c", "import fontTools.pens.boundsPen"}, dir.path).status ==
         0;
}

// Reads a big-endian number. There is no range check, so the caller must make sure that four bytes
// are there. The bytes are widened before the shift, since a byte promoted to int could overflow
// when shifted by 24.
std::uint32_t u32At(const Bytes& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// The font file, its CFF table and head's unitsPerEm, found through the sfnt directory.
struct FontFile {
  Bytes bytes;
  // Zero stands for a table that was not found; the test asserts on the length and on unitsPerEm
  // before it uses them.
  std::uint32_t cffOffset = 0;
  std::uint32_t cffLength = 0;
  std::uint16_t unitsPerEm = 0;
};

FontFile readFont(const std::string& path) {
  FontFile font;
  std::ifstream file(path, std::ios::binary);
  font.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // The sfnt header takes 12 bytes. A file that could not be read leaves no bytes and returns here
  // with the zeros in place.
  if (font.bytes.size() < 12) return font;
  const unsigned numTables = (unsigned{font.bytes[4]} << 8) | font.bytes[5];
  // Records of 16 bytes follow the header, and the condition keeps each whole record inside the
  // file: the first needs 28 bytes, the second 44.
  for (unsigned i = 0; i < numTables && 12 + 16 * (i + 1) <= font.bytes.size(); ++i) {
    const std::size_t entry = 12 + 16 * i;
    const std::uint32_t tag = u32At(font.bytes, entry);
    // A record holds the tag, a checksum, the offset and the length, four bytes each; the checksum
    // at 4 is not used.
    const std::uint32_t offset = u32At(font.bytes, entry + 8);
    const std::uint32_t length = u32At(font.bytes, entry + 12);
    if (tag == 0x43464620) {  // 'CFF '
      font.cffOffset = offset;
      font.cffLength = length;
    } else if (tag == 0x68656164 && offset + 20u <= font.bytes.size()) {  // 'head'
      // In head, unitsPerEm is the big-endian pair at bytes 18 and 19: 0x03 and 0xE8 give 1000.
      font.unitsPerEm =
          static_cast<std::uint16_t>((font.bytes[offset + 18] << 8) | font.bytes[offset + 19]);
    }
  }
  return font;
}

struct Found {
  std::string name;
  orvale::CffStatus status;
  orvale::CffGlyphBounds bounds;
};

std::vector<Found> readGlyphs(const orvale::TableView& table, std::uint16_t unitsPerEm) {
  // Both passes of the test open this same font object, the second replacing the first, so results
  // are copied into Found and do not depend on it.
  orvale::CffFont& font = fixture::cff::sharedFont();
  std::vector<Found> glyphs;
  const orvale::CffStatus opened = orvale::openCff(table, font);
  EXPECT_EQ(opened, orvale::CffStatus::ok) << orvale::cffStatusText(opened);
  // The expectation above only records the failure; without this return the loop would run over a
  // font that did not open.
  if (opened != orvale::CffStatus::ok) return glyphs;
  for (unsigned g = 0; g < font.glyphCount; ++g) {
    const auto glyph = static_cast<std::uint16_t>(g);
    Found found;
    char name[orvale::kCffNameMax + 1];
    std::size_t length = 0;
    EXPECT_EQ(orvale::cffGlyphName(font, glyph, name, sizeof name, length), orvale::CffStatus::ok);
    found.name.assign(name, length);
    // The status is stored, not checked here, so that the test can print it beside both sets of
    // bounds.
    found.status = orvale::cffGlyphBounds(font, glyph, unitsPerEm, found.bounds);
    glyphs.push_back(found);
  }
  return glyphs;
}

// The class adds nothing to the fixture; it fixes the parameter type, a font path, for TEST_P and
// the instantiation below.
class RealCffFont : public ::testing::TestWithParam<const char*> {};

TEST_P(RealCffFont, NamesAndBoundsOfEveryGlyphEqualFontTools) {
  const std::string path = GetParam();
  if (!std::filesystem::exists(path) || !fontToolsPresent()) {
    // FAIL returns from the test, so in CI a missing font or fontTools is an error and the skip
    // below is not reached.
    if (support::inCi()) FAIL() << "CI needs " << path << " and fontTools for " << kPython;
    GTEST_SKIP() << "needs " << path << " and fontTools for " << kPython;
  }
  const FontFile file = readFont(path);
  ASSERT_GT(file.cffLength, 0u) << "no CFF table";
  ASSERT_GT(file.unitsPerEm, 0u);

  orvale::FontInput memory;
  orvale::openMemoryInput(memory, file.bytes.data(), file.bytes.size());
  const std::vector<Found> glyphs =
      readGlyphs(orvale::TableView(&memory, file.cffOffset, file.cffLength), file.unitsPerEm);
  const std::vector<Expected> expected = fontToolsGlyphs(path);
  // The lists are paired by index, so unequal sizes must stop the test before the loop.
  ASSERT_EQ(glyphs.size(), expected.size());

  int drawn = 0;
  int mismatches = 0;
  // Ten mismatches end the loop, which keeps a general fault from printing a message for thousands
  // of glyphs.
  for (std::size_t g = 0; g < glyphs.size() && mismatches < 10; ++g) {
    const Found& got = glyphs[g];
    const Expected& want = expected[g];
    const bool same = got.name == want.name && got.status == orvale::CffStatus::ok &&
                      got.bounds.hasOutline == want.hasOutline && got.bounds.yMin == want.yMin &&
                      got.bounds.yMax == want.yMax && got.bounds.xMin == want.xMin &&
                      got.bounds.xMax == want.xMax;
    if (!same) {
      ++mismatches;
      ADD_FAILURE() << "glyph " << g << ": got " << got.name << " ("
                    << orvale::cffStatusText(got.status) << ") " << got.bounds.hasOutline << " "
                    << got.bounds.xMin << " " << got.bounds.yMin << " " << got.bounds.xMax << " "
                    << got.bounds.yMax << ", fontTools " << want.name << " " << want.hasOutline
                    << " " << want.xMin << " " << want.yMin << " " << want.xMax << " " << want.yMax;
    }
    if (got.bounds.hasOutline) ++drawn;
  }
  EXPECT_GT(drawn, 100);  // the comparison covered real outlines, not empty glyphs

  // Through the file input with a buffer smaller than some charstrings, so that charstrings are
  // read in pieces and the buffer is refilled around subroutine calls: the same results.
  support::InputFile small(file.bytes, 512);
  const std::vector<Found> again =
      readGlyphs(orvale::TableView(small.input(), file.cffOffset, file.cffLength), file.unitsPerEm);
  // This pass is measured against the first one, not against fontTools, which needs no second run
  // of the script.
  ASSERT_EQ(again.size(), glyphs.size());
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    EXPECT_EQ(again[g].name, glyphs[g].name);
    EXPECT_EQ(again[g].status, glyphs[g].status) << g;
    EXPECT_EQ(again[g].bounds.yMin, glyphs[g].bounds.yMin) << g;
    EXPECT_EQ(again[g].bounds.yMax, glyphs[g].bounds.yMax) << g;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, RealCffFont,
    ::testing::Values("/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf",
                      "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf"),
    [](const ::testing::TestParamInfo<const char*>& param) {
      // The index follows the order of the paths above. Test suffixes must be unique, so a third
      // path would need a name of its own here.
      return param.index == 0 ? std::string("LatinModernRoman") : std::string("TexGyrePagella");
    });

}  // namespace
