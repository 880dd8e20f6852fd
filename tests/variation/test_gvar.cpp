// gvar on built fonts, one for each kind of delta data: embedded peaks over every point (phantom
// points carrying the advance), shared tuples with shared and private point numbers whose
// unlisted points are inferred (IUP), intermediate regions with word-sized point numbers and
// deltas, composite glyphs (offsets varied, scaled and nested components), avar's bent axes. At
// three named instances and locations between them every glyph's advance and bounds equal
// fontTools' instancer's and HarfBuzz's. Then the damaged and the unsupported data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <random>

#include "support.h"
#include "variation_builder.h"
#include "variation_fonts.h"
#include "variation_oracle.h"

namespace {

using var_fixture::box;
using var_fixture::VarFontRecipe;
using namespace var_fonts;

class DeltaKinds : public testing::TestWithParam<FontCase> {};

TEST_P(DeltaKinds, EveryGlyphAgreesWithTheInstancerAndHarfBuzz) {
  SKIP_WITHOUT_FONTTOOLS();
  const fixture::Bytes font = GetParam().recipe().build();
  const int compared = varcheck::expectAgreesWithOracles(font, GetParam().locations);
  EXPECT_GE(compared, 3 * static_cast<int>(GetParam().locations.size()));
}

INSTANTIATE_TEST_SUITE_P(Built, DeltaKinds, testing::ValuesIn(builtFontCases()), fontCaseName);

// A tuple whose region spans 0 (start < 0 < end): OpenType leaves the axis out of the scalar (a
// factor of 1), as HarfBuzz does, at every location, the default one too. fontTools' instancer
// drops such a tuple instead, so HarfBuzz is the reader here.
TEST(GvarRegions, AnAxisWhoseRegionSpansZeroTakesNoPart) {
  VarFontRecipe recipe = weightFont();
  recipe.glyphs = {outline(500, {box(100, 0, 400, 500)})};
  recipe.variations = {{std::nullopt,
                        {{{8192},
                          -1,
                          {-8192},
                          {16384},
                          std::nullopt,
                          {7, 7, 7, 7, 7, 0, 15, 0, 0},
                          {0, 3, 6, 3, 0, 0, 0, 0, 0}}}}};
  const fixture::Bytes bytes = recipe.build();
  auto font = varcheck::openFont(bytes);
  ASSERT_EQ(font->fault, orvale::VarFault::none);
  for (const char* location : {"wght=100", "wght=400", "wght=777"}) {
    SCOPED_TRACE(location);
    auto instance = varcheck::instanceAt(*font, location);
    const std::vector<orvale::VariedGlyph> glyphs = varcheck::variedGlyphs(*instance, 1);
    const varcheck::HarfBuzzFont harfbuzz(bytes, location);
    EXPECT_EQ(glyphs[0].advance, 515);
    EXPECT_EQ(glyphs[0].advance, harfbuzz.advance(0));
    EXPECT_EQ(std::make_tuple(glyphs[0].xMin, glyphs[0].yMin, glyphs[0].xMax, glyphs[0].yMax),
              std::make_tuple(107, 0, 407, 546));
    EXPECT_EQ(std::make_tuple(glyphs[0].xMin, glyphs[0].yMin, glyphs[0].xMax, glyphs[0].yMax),
              harfbuzz.bounds(0));
  }
}

// --- what is refused -----------------------------------------------------------------------------

// The fault of varying glyph `glyph` of the font at wght 900.
orvale::VarFault faultOfGlyph(const fixture::Bytes& bytes, std::uint16_t glyph) {
  auto font = varcheck::openFont(bytes);
  if (font->fault != orvale::VarFault::none) return font->fault;
  auto instance = varcheck::instanceAt(*font, "wght=900");
  if (instance->fault != orvale::VarFault::none) return instance->fault;
  orvale::VariedGlyph varied;
  return orvale::varyGlyph(*instance->instance, *instance->workspace, glyph, varied);
}

TEST(GvarFaults, DamagedAndUnsupportedDataAreRefusedNotRead) {
  // A glyph's data begin at the offset for glyph g (long offsets: 20 + 4 g) past the array start.
  const auto gvarOf = [](const VarFontRecipe& recipe) {
    for (const fixture::Table& table : recipe.tables()) {
      if (table.tag == "gvar") return table.data;
    }
    return fixture::Bytes{};
  };
  struct Case {
    const char* what;
    std::function<fixture::Bytes()> font;
    std::uint16_t glyph;
    orvale::VarFault fault;
  };
  const std::vector<Case> cases = {
      {"a shared tuple index past the shared tuples",
       [&] {
         VarFontRecipe recipe = sharedTuplesAndInferredPoints();
         recipe.variations[3].tuples[0].sharedIndex = 4;
         return recipe.build();
       },
       3, orvale::VarFault::damaged},
      {"tuple data cut short by the next glyph's offset",
       [&] {
         VarFontRecipe recipe = embeddedPeaks();
         fixture::Bytes gvar = gvarOf(recipe);
         // glyph 2's end offset (short, halves) moved back by 8 bytes
         const std::size_t at = 20 + 2 * 3;
         const unsigned end = ((unsigned{gvar[at]} << 8) | gvar[at + 1]) - 4;
         gvar[at] = static_cast<std::uint8_t>(end >> 8);
         gvar[at + 1] = static_cast<std::uint8_t>(end);
         return fixture::buildFont(fixture::replaced(recipe.tables(), "gvar", gvar));
       },
       2, orvale::VarFault::damaged},
      {"a point count larger than the work area",
       [&] {
         VarFontRecipe recipe = sharedTuplesAndInferredPoints();
         std::vector<int> many(9000);
         for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<int>(i % 5);
         recipe.variations[3].tuples[0].points = many;
         recipe.variations[3].tuples[0].dx.assign(many.size(), 1);
         recipe.variations[3].tuples[0].dy.assign(many.size(), 1);
         return recipe.build();
       },
       3, orvale::VarFault::damaged},
      {"a component placed by matching points",
       [&] {
         VarFontRecipe recipe = embeddedPeaks();
         recipe.glyphs[4].components[1].matchPoints = true;
         return recipe.build();
       },
       4, orvale::VarFault::unsupported},
      {"a composite that contains itself",
       [&] {
         VarFontRecipe recipe = embeddedPeaks();
         recipe.glyphs[5].components[1].glyph = 5;
         return recipe.build();
       },
       5, orvale::VarFault::tooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(faultOfGlyph(c.font(), c.glyph), c.fault);
  }
}

}  // namespace

namespace {

// Built fonts with bytes changed at random (and some cut short), at random locations: every glyph
// is varied and a static font written or refused, without a read outside the font (the sanitizer
// build watches); a static font that is written opens again with checksums that add up.
TEST(GvarHostile, ChangedBytesAreReadSafely) {
  std::mt19937 random(2024);
  int written = 0;
  int refused = 0;
  for (const var_fonts::FontCase& c : var_fonts::builtFontCases()) {
    const fixture::Bytes original = c.recipe().build();
    for (int run = 0; run < 200; ++run) {
      fixture::Bytes bytes = original;
      const int changes = 1 + static_cast<int>(random() % 8);
      for (int k = 0; k < changes; ++k) {
        bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
      }
      if (run % 5 == 0) bytes.resize(random() % bytes.size());
      auto font = varcheck::openFont(bytes);
      if (font->fault != orvale::VarFault::none || font->font.fvar.length() == 0) {
        ++refused;
        continue;
      }
      std::string location;
      for (int axis = 0; axis < font->axes.axisCount; ++axis) {
        const orvale::VariationAxis& a = font->axes.axes[axis];
        char tag[5] = {static_cast<char>(a.tag >> 24), static_cast<char>(a.tag >> 16),
                       static_cast<char>(a.tag >> 8), static_cast<char>(a.tag), 0};
        if (!std::all_of(tag, tag + 4,
                         [](char t) { return std::isalnum(static_cast<unsigned char>(t)); })) {
          continue;
        }
        location += (location.empty() ? "" : ",") + std::string(tag) + "=" +
                    std::to_string(static_cast<int>(random() % 1200) - 100);
      }
      auto instance = varcheck::instanceAt(*font, location);
      if (instance->fault != orvale::VarFault::none) {
        ++refused;
        continue;
      }
      for (std::uint32_t glyph = 0; glyph < font->font.glyphCount; ++glyph) {
        orvale::VariedGlyph varied;
        orvale::varyGlyph(*instance->instance, *instance->workspace,
                          static_cast<std::uint16_t>(glyph), varied);
      }
      fixture::Bytes out(bytes.size() * 3 + 4096);
      orvale::ByteSink sink = orvale::bufferSink(out.data(), out.size());
      if (orvale::writeStaticInstance(*instance->instance, font->axes, instance->user,
                                      *instance->workspace, sink) != orvale::VarFault::none) {
        ++refused;
        continue;
      }
      out.resize(sink.written);
      std::uint32_t sum = 0;
      for (std::size_t i = 0; i < out.size(); ++i)
        sum += std::uint32_t{out[i]} << (8 * (3 - i % 4));
      EXPECT_EQ(sum, 0xB1B0AFBAu);
      EXPECT_EQ(varcheck::openFont(out)->fault, orvale::VarFault::none);
      ++written;
    }
  }
  // Both outcomes came up often.
  EXPECT_GT(written, 100);
  EXPECT_GT(refused, 100);
}

}  // namespace
