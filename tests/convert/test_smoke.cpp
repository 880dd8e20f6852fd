// The worked examples of a whole conversion on a small built font.
#include <gtest/gtest.h>

#include "support.h"

namespace {

using fixture::FontRecipe;

// Each metric is a font unit value over 2048: A's advance of 1366 gives CHARWD 0.6669922, and g's
// yMin of -431 gives CHARDP 0.2104492, a property the glyphs with yMin 0 go without. XHEIGHT is
// the height of x, 1082/2048, and QUAD the advance of M, 1821/2048.
TEST(WholeConversion, WritesHeaderFontdimenAndCharacters) {
  FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 1366, 0, 1409);
  fontRecipe.addGlyph('g', 1139, -431, 1082);
  fontRecipe.addGlyph('x', 1000, 0, 1082);
  fontRecipe.addGlyph('M', 1821, 0, 1409);
  const support::Conversion c = support::convert(fontRecipe.build());
  ASSERT_EQ(c.result, 0) << c.console;
  // The whole text is compared, so the order counts too: glyphs added as A, g, x, M come out by
  // character code.
  EXPECT_EQ(c.pl,
            "(COMMENT TrueType: FileName: test.ttf)\n"
            "(COMMENT TrueType: name: Copyright: Copyright test)\n"
            "(FAMILY Test Sans)\n"
            "(CHECKSUM H 0)\n"
            "(DESIGNSIZE R 10.0000000)\n"
            "(FACE F MRR)\n"
            "(FONTDIMEN\n"
            "  (SLANT R -0.0000000) (SPACE R 0.333334)\n"
            "  (STRETCH R 0.1666667) (SHRINK R 0.111112)\n"
            "  (XHEIGHT R 0.5283203) (QUAD R 0.8891602)\n"
            "  (EXTRASPACE R 0.111112) )\n"
            "(CHARACTER C A (CHARWD R 0.6669922) (CHARHT R 0.6879883) )\n"
            "(CHARACTER C M (CHARWD R 0.8891602) (CHARHT R 0.6879883) )\n"
            "(CHARACTER C g (CHARWD R 0.5561523) (CHARHT R 0.5283203) (CHARDP R 0.2104492) )\n"
            "(CHARACTER C x (CHARWD R 0.4882812) (CHARHT R 0.5283203) )\n");
}

}  // namespace
