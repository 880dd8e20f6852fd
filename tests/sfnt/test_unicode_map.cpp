// The Unicode map of the encoding road: the glyph of a character in a format-4 subtable whose
// segments look their glyphs up in the glyph index array, where the segment's idDelta is still
// added (modulo 65536), read directly, through a conversion, and by HarfBuzz.
#include <gtest/gtest.h>
#include <hb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/table_view.h"
#include "encoding_road.h"
#include "sfnt/unicode_map.h"
#include "support.h"

namespace {

using fixture::CharMap;

struct Case {
  const char* name;
  CharMap map;  // A, B and C to their glyphs
  bool rangeOffsets;
  std::int16_t arrayDelta;  // the idDelta of the segments that use the array
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"idDelta -1 after the array: A to C through 2, 3, 4",
       {{'A', 1}, {'B', 2}, {'C', 3}},
       true,
       -1},
      {"idDelta 3 after the array: A to C through 1, 2, 3",
       {{'A', 4}, {'B', 5}, {'C', 6}},
       true,
       3},
      {"the sum wraps round: 65535 + 2 is glyph 1", {{'A', 1}, {'B', 5}, {'C', 6}}, true, 2},
      {"idDelta 0 after the array", {{'A', 3}, {'B', 1}, {'C', 2}}, true, 0},
      {"idDelta alone, no array", {{'A', 1}, {'B', 2}, {'C', 3}}, false, 0},
  };
  return all;
}

fixture::CmapSubtable subtableOf(const Case& c) {
  return fixture::unicodeFormat4(c.map, 3, 1, c.rangeOffsets, c.arrayDelta);
}

TEST(UnicodeMap, AFormat4SegmentAddsItsIdDeltaToTheGlyphIndexArray) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const fixture::Bytes cmap = fixture::cmapTable({subtableOf(c)});
    support::DirectJob direct(cmap);
    orvale::UnicodeMap map;
    ASSERT_TRUE(orvale::findUnicodeMap(
        direct.job, orvale::TableView(direct.job.input, 0, static_cast<std::uint32_t>(cmap.size())),
        map));
    EXPECT_EQ(map.format, 4);
    for (const auto& [character, glyph] : c.map) {
      EXPECT_EQ(orvale::glyphOfCharacter(map, character), glyph) << static_cast<char>(character);
    }
    EXPECT_EQ(orvale::glyphOfCharacter(map, 'D'), 0);
    EXPECT_EQ(direct.console(), "");
  }
}

// HarfBuzz reads the built subtables as the maps they are built from, and a conversion in the
// encoding road gives A, B and C those glyphs (glyph g is 100 g wide).
TEST(UnicodeMap, HarfBuzzAndTheEncodingRoadReadTheSameGlyphs) {
  const auto encoding =
      road::readEncoding(road::encodingText({{'A', "A"}, {'B', "B"}, {'C', "C"}}));
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    fixture::FontRecipe fontRecipe = road::glyphsFont(6);
    fontRecipe.cmapSubtables = {subtableOf(c)};
    const fixture::Bytes font = fontRecipe.build();

    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data()),
                                     static_cast<unsigned>(font.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* hbFont = hb_font_create(face);
    for (const auto& [character, glyph] : c.map) {
      hb_codepoint_t found = 0;
      EXPECT_TRUE(hb_font_get_nominal_glyph(hbFont, character, &found));
      EXPECT_EQ(found, static_cast<hb_codepoint_t>(glyph)) << static_cast<char>(character);
    }
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
    hb_blob_destroy(blob);

    const support::Conversion conversion = road::convert(fontRecipe, *encoding);
    ASSERT_EQ(conversion.result, 0) << conversion.console;
    std::vector<std::string> expected;
    for (const auto& [character, glyph] : c.map) {
      expected.push_back(std::string("(CHARACTER C ") + static_cast<char>(character) +
                         " (CHARWD R 0." + std::to_string(glyph) +
                         "000000) (CHARHT R 0.7000000) )");
    }
    EXPECT_EQ(support::characterLines(conversion.pl), expected);
  }
}

}  // namespace
