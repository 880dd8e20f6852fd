// The variable fonts of Debian's fonts-inter-variable (Inter and Inter Display, each with a weight
// and a slant axis) at three named instances and one location between them: every glyph's
// advance and bounds equal those of fontTools' instancer (its font saved and read again), its
// advance that of HarfBuzz and its extents HarfBuzz's within a unit; the static font written for
// the location has the instancer's outlines point for point, passes ttx, and sums to the checksum.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support.h"
#include "variation_oracle.h"

namespace {

namespace fs = std::filesystem;
using varcheck::GlyphRecord;

const fs::path kInterFolder = "/usr/share/fonts/truetype/inter-vf";

struct Case {
  const char* font;
  const char* location;  // in user units, as fontTools and HarfBuzz take it
  bool ttx;              // also read the static font whole with ttx (a few seconds)
};

std::string caseName(const testing::TestParamInfo<Case>& info) {
  std::string name = fs::path(info.param.font).stem().string() + "_" + info.param.location;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

fixture::Bytes fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return fixture::Bytes(std::istreambuf_iterator<char>(in), {});
}

class InterInstances : public testing::TestWithParam<Case> {};

TEST_P(InterInstances, GlyphsAndStaticFontAgreeWithTheInstancerAndHarfBuzz) {
  const fs::path path = kInterFolder / GetParam().font;
  if (!fs::exists(path)) {
    if (support::inCi()) FAIL() << "CI needs fonts-inter-variable: " << path;
    GTEST_SKIP() << path << " is not installed (fonts-inter-variable)";
  }
  SKIP_WITHOUT_FONTTOOLS();
  const std::string location = GetParam().location;
  auto font = varcheck::openFont(fileBytes(path));
  ASSERT_EQ(font->fault, orvale::VarFault::none);
  auto instance = varcheck::instanceAt(*font, location);
  ASSERT_EQ(instance->fault, orvale::VarFault::none);
  const std::vector<orvale::VariedGlyph> ours =
      varcheck::variedGlyphs(*instance, font->font.glyphCount);

  support::TempDir dir;
  const fixture::Bytes written = varcheck::staticFont(*font, *instance);
  ASSERT_FALSE(written.empty());
  dir.write("static.ttf", written);
  const varcheck::InstancerResult instancer =
      varcheck::runInstancer(path, location, dir.path / "static.ttf");
  ASSERT_EQ(instancer.status, 0) << instancer.error;
  varcheck::expectGlyphsMatch(ours, instancer.glyphs, location);

  // The static font: the instancer's outlines and advances, its tables' values.
  varcheck::expectStaticFontMatches(instancer, font->font.glyphCount, written);
  // Its left side bearings put each glyph where the instancer's phantom point puts it.
  auto reread = varcheck::openFont(written);
  ASSERT_EQ(reread->fault, orvale::VarFault::none);
  for (std::uint16_t glyph = 0; glyph < font->font.glyphCount; ++glyph) {
    std::uint16_t advance = 0;
    std::int16_t lsb = 0;
    orvale::horizontalMetricsOf(reread->font, glyph, advance, lsb);
    ASSERT_EQ(lsb, instancer.glyphs[glyph].lsb) << "glyph " << glyph;
  }
  if (GetParam().ttx) {
    EXPECT_EQ(varcheck::ttxErrors(dir.path / "static.ttf"), "");
  }

  // HarfBuzz: every advance, and every glyph's extents within a unit. HarfBuzz 6 takes a
  // composite's bounds from unrounded component offsets, and sums deltas in single precision, so
  // a point within a float's precision of a half unit may round the other way (at 537/-3.5
  // one point of Inter's glyph 1222 lies at x 2054.49993); all but a few simple glyphs agree
  // exactly.
  const varcheck::HarfBuzzFont harfbuzz(font->bytes, location);
  int simple = 0, simpleOff = 0, composite = 0, compositeOff = 0;
  for (std::uint16_t glyph = 0; glyph < font->font.glyphCount; ++glyph) {
    const orvale::VariedGlyph& varied = ours[glyph];
    EXPECT_EQ(varied.advance, harfbuzz.advance(glyph)) << "glyph " << glyph;
    if (!varied.hasBounds) continue;
    const auto [xMin, yMin, xMax, yMax] = harfbuzz.bounds(glyph);
    const int off = std::max({std::abs(varied.xMin - xMin), std::abs(varied.yMin - yMin),
                              std::abs(varied.xMax - xMax), std::abs(varied.yMax - yMax)});
    EXPECT_LE(off, 1) << "glyph " << glyph;
    if (varied.numberOfContours > 0) {
      ++simple;
      if (off != 0) ++simpleOff;
    } else {
      ++composite;
      if (off != 0) ++compositeOff;
    }
  }
  EXPECT_GT(simple, 1000);
  EXPECT_GT(composite, 1000);
  EXPECT_LE(simpleOff * 200, simple) << "more than half a percent of the simple glyphs differ";
  std::cout << location << ": " << font->font.glyphCount << " advances equal HarfBuzz's; bounds "
            << "a unit off for " << simpleOff << " of " << simple << " simple and " << compositeOff
            << " of " << composite << " composite glyphs\n";
}

INSTANTIATE_TEST_SUITE_P(Inter, InterInstances,
                         testing::Values(Case{"Inter.var.ttf", "wght=100,slnt=0", false},
                                         Case{"Inter.var.ttf", "wght=700,slnt=-10", true},
                                         Case{"Inter.var.ttf", "wght=900,slnt=0", false},
                                         Case{"Inter.var.ttf", "wght=537,slnt=-3.5", false},
                                         Case{"InterDisplay.var.ttf", "wght=200,slnt=-10", false},
                                         Case{"InterDisplay.var.ttf", "wght=500,slnt=0", true},
                                         Case{"InterDisplay.var.ttf", "wght=800,slnt=-10", false},
                                         Case{"InterDisplay.var.ttf", "wght=333,slnt=-7", false}),
                         caseName);

}  // namespace
