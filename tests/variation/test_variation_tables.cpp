// The parts of the variation reader one by one against independent readers: the normalisation
// of user coordinates (with avar) and the region scalars against fontTools' own functions, IUP
// against fontTools' iup_delta, fvar's instance records against fontTools' fvar, HVAR's advances
// (implicit map, both map formats, every entry size, 32-bit store deltas) and MVAR's deltas
// against HarfBuzz; then the damaged tables.
#include <gtest/gtest.h>
#include <hb-ot.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>

#include "support.h"
#include "variation/glyph_variations.h"
#include "variation/item_variation_store.h"
#include "variation_fonts.h"
#include "variation_oracle.h"

namespace {

using var_fixture::VarFontRecipe;

// The lines python prints for the program.
std::vector<std::string> python(const std::string& program) {
  support::TempDir dir;
  const support::Run run = support::runProgram("/usr/bin/python3", {"-c", program}, dir.path);
  // EXPECT rather than ASSERT, because an ASSERT macro can't stand in a function that returns a
  // value. After a failed run the lines are still returned, so callers ASSERT their number before
  // they index them.
  EXPECT_EQ(run.status, 0) << run.err;
  return support::lines(run.out);
}

// Both sides print a row as four F2Dot14 integers joined by spaces, so the comparison is exact,
// avar rounding included. For example wght 650 is (650 - 400) / (900 - 400) = 0.5, or 8192, which
// the first segment map turns into 12000.
TEST(VariationNormalisation, UserValuesAsTheInstancerNormalisesThem) {
  SKIP_WITHOUT_FONTTOOLS();
  VarFontRecipe recipe = var_fonts::weightFont();
  // slnt has its default at the maximum and opsz at the minimum, so each has one side of zero
  // width, where a plain division by the distance to the default would divide by zero.
  recipe.axes = {
      {"wght", 100, 400, 900}, {"wdth", 75, 100, 125}, {"slnt", -12, 0, 0}, {"opsz", 8, 8, 72}};
  recipe.glyphs = {var_fonts::outline(500, {var_fixture::box(0, 0, 100, 100)})};
  recipe.instances = {};
  // One map per axis in the order of the axes, as F2Dot14 pairs; wdth's is empty. The last map
  // stops at 4000, so larger opsz coordinates fall beyond its last pair. The Python program spells
  // out the same axes and maps and must be changed along with these.
  recipe.avar = std::vector<var_fixture::SegmentMap>{
      {{-16384, -16384}, {-8192, -4000}, {0, 0}, {8192, 12000}, {16384, 16384}},
      {},
      {{-16384, -16384}, {-5000, -9000}, {0, 0}, {16384, 16384}},
      {{0, 0}, {4000, 1000}}};
  auto font = varcheck::openFont(recipe.build());
  ASSERT_EQ(font->fault, orvale::VarFault::none);
  // One value per axis in each row. The rows {50, 200, -20, 100} and {1000, 10, 4, 0} lie outside
  // the range on all four axes, and between them pass both ends of each.
  const std::vector<std::vector<double>> values = {
      {100, 75, -12, 8},          {900, 125, 0, 72},  {400, 100, 0, 8},    {250, 90, -3.3, 12},
      {650, 110, -7, 30},         {401, 99, -0.5, 9}, {50, 200, -20, 100}, {1000, 10, 4, 0},
      {123.4, 77.7, -11.9, 71.5}, {777, 123, -1, 40}};
  std::ostringstream program;
  program
      << "from fontTools.varLib.instancer import normalize\n"
         "axes = [(100, 400, 900), (75, 100, 125), (-12, 0, 0), (8, 8, 72)]\n"
         "maps = [{-1: -1, -0.5: -4000/16384, 0: 0, 0.5: 12000/16384, 1: 1}, {},\n"
         "        {-1: -1, -5000/16384: -9000/16384, 0: 0, 1: 1}, {0: 0, 4000/16384: 1000/16384}]\n"
         "for values in [";
  for (const auto& row : values) {
    program << "[";
    for (const double v : row) program << v << ",";
    program << "],";
  }
  program << "]:\n"
             "    print(' '.join(str(round(normalize(v, a, m) * 16384)) for v, a, m in "
             "zip(values, axes, maps)))\n";
  const std::vector<std::string> expected = python(program.str());
  ASSERT_EQ(expected.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    orvale::UserLocation user;
    orvale::defaultUserLocation(font->axes, user);
    for (int axis = 0; axis < 4; ++axis) {
      // User values are 16.16 fixed point: -3.3 becomes -216268.8 and rounds to -216269.
      // Truncating would shift negative fractions towards zero.
      user.values[axis] =
          static_cast<std::int32_t>(std::lround(values[i][static_cast<std::size_t>(axis)] * 65536));
    }
    orvale::Location location;
    const std::uint32_t clamped = orvale::normaliseLocation(font->axes, user, location);
    std::ostringstream ours;
    for (int axis = 0; axis < 4; ++axis) ours << (axis ? " " : "") << location.coordinates[axis];
    EXPECT_EQ(ours.str(), expected[i]) << "row " << i;
    // The returned mask has bit n set when axis n was out of range. It is worked out again here
    // from the font's own limits; a row outside on all four axes gives 15.
    std::uint32_t outside = 0;
    for (int axis = 0; axis < 4; ++axis) {
      const orvale::VariationAxis& a = font->axes.axes[axis];
      if (user.values[axis] < a.minValue || user.values[axis] > a.maxValue) outside |= 1u << axis;
    }
    EXPECT_EQ(clamped, outside) << "row " << i;
  }
  // A value below the minimum is the minimum.
  orvale::UserLocation far;
  orvale::defaultUserLocation(font->axes, far);
  // 50 in 16.16, below wght's minimum of 100. The other axes stay at their defaults, so only bit 0
  // may be set, and the clamped minimum maps to -1, which avar leaves at -16384.
  far.values[0] = 50 << 16;
  orvale::Location location;
  EXPECT_EQ(orvale::normaliseLocation(font->axes, far, location), 1u);
  EXPECT_EQ(location.coordinates[0], -16384);
}

TEST(VariationRegions, ScalarsAsFontToolsSupportScalarGivesThem) {
  SKIP_WITHOUT_FONTTOOLS();
  // start, peak, end, coordinate (F2Dot14)
  const std::vector<std::array<int, 4>> cases = {
      {0, 16384, 16384, 16384},        {0, 16384, 16384, 8192},    {0, 16384, 16384, 0},
      {0, 16384, 16384, -100},         {0, 8192, 16384, 12288},    {0, 8192, 16384, 4096},
      {4096, 8192, 12288, 4096},       {4096, 8192, 12288, 5000},  {4096, 8192, 12288, 12000},
      {-16384, -16384, 0, -4000},      {-16384, -8192, 0, -12000}, {0, 0, 0, 5000},
      {-8192, 8192, 16384, 3000},      {8192, 4096, 16384, 6000},  {0, 16384, 8192, 6000},
      {-16384, -16384, -8192, -12000}, {-3, -2, -1, -2},           {1, 2, 16384, 16383}};
  // ot=True selects OpenType's rules, under which an axis with peak 0, with start, peak and end
  // out of order, or with a range across zero and a peak elsewhere has the factor 1. An ordinary
  // tent falls off linearly: {0, 8192, 16384} at 12288 gives (16384 - 12288) / 8192 = 0.5.
  std::ostringstream program;
  program << "from fontTools.varLib.models import supportScalar\n"
             "for s, p, e, c in [";
  for (const auto& c : cases)
    program << "(" << c[0] << "," << c[1] << "," << c[2] << "," << c[3] << "),";
  // repr prints a double with enough digits to read back the same value, which the tolerance of
  // 1e-12 relies on; the division by 16384, a power of two, is exact.
  program << "]:\n"
             "    print(repr(supportScalar({'a': c / 16384}, {'a': (s / 16384, p / 16384, e / "
             "16384)}, ot=True)))\n";
  const std::vector<std::string> expected = python(program.str());
  ASSERT_EQ(expected.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const double ours =
        orvale::tentScalar(static_cast<std::int16_t>(c[0]), static_cast<std::int16_t>(c[1]),
                           static_cast<std::int16_t>(c[2]), static_cast<std::int16_t>(c[3]));
    EXPECT_NEAR(ours, std::stod(expected[i]), 1e-12) << "case " << i;
  }
}

TEST(VariationIup, UnlistedPointsAsFontToolsInfersThem) {
  SKIP_WITHOUT_FONTTOOLS();
  // Four contours: references around the wrap, one reference, none, and references with one
  // coordinate in common; a point beyond both references on each side.
  const std::vector<std::vector<std::array<int, 2>>> contours = {
      {{0, 0}, {0, 500}, {250, 600}, {500, 500}, {500, 0}, {250, -80}},
      {{600, 0}, {700, 300}, {800, 0}},
      {{900, 0}, {900, 100}, {1000, 100}},
      {{0, 1000}, {0, 1200}, {100, 1300}, {-50, 1250}, {300, 1000}}};
  // listed points and their deltas
  const std::map<int, std::array<int, 2>> listed = {{1, {10, -20}}, {4, {-30, 7}}, {5, {3, 3}},
                                                    {7, {15, 25}},  {12, {5, 0}},  {13, {9, -4}}};
  // Static objects keep their contents if the test is repeated in one process, so the counts are
  // reset below and the loop overwrites every point entry it uses.
  static orvale::GlyphPoints points;
  static orvale::TupleScratch scratch;
  points.pointCount = 0;
  points.contourCount = 0;
  points.numberOfContours = static_cast<std::int16_t>(contours.size());
  std::ostringstream coords, ends, deltas;
  for (const auto& contour : contours) {
    for (const auto& [x, y] : contour) {
      // Point numbers run on across the contours, which start at 0, 6, 9 and 12. The keys of
      // listed are these numbers, so inserting a point shifts the keys after it.
      const int p = points.pointCount++;
      points.x[p] = x;
      points.y[p] = y;
      const auto at = listed.find(p);
      // Only touched marks a point as listed; a zero delta alone does not, since a listed point
      // may have one, as point 12 has in y. Python is given None for the unlisted points.
      scratch.touched[p] = at != listed.end();
      scratch.x[p] = scratch.touched[p] ? at->second[0] : 0;
      scratch.y[p] = scratch.touched[p] ? at->second[1] : 0;
      coords << "(" << x << "," << y << "),";
      if (scratch.touched[p]) {
        deltas << "(" << at->second[0] << "," << at->second[1] << "),";
      } else {
        deltas << "None,";
      }
    }
    // Contour ends are inclusive, as in glyf: 5, 8, 11 and 16 here. Both readers get the same
    // numbers.
    points.contourEnd[points.contourCount++] = static_cast<std::uint16_t>(points.pointCount - 1);
    ends << points.pointCount - 1 << ",";
  }
  // Fills the unlisted deltas in place. Point 2 at (250, 600) lies between references 1 and 4: in
  // x it is halfway from 0 to 500, so 10 and -30 give -10; in y it is beyond 500, so it takes
  // point 1's -20. Points 14 to 16 get 0 in x, as their references share x 0 but move by 9 and 5.
  orvale::inferUntouchedDeltas(points, scratch);
  // iup_delta takes the four phantom points after the outline (each a contour of its own).
  const std::vector<std::string> expected = python(
      "from fontTools.varLib.iup import iup_delta\n"
      "for dx, dy in iup_delta([" +
      deltas.str() + "None, None, None, None], [" + coords.str() +
      "(0, 0), (0, 0), (0, 0), (0, 0)], [" + ends.str() +
      "])[:-4]:\n    print(repr(float(dx)), repr(float(dy)))\n");
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(points.pointCount));
  for (int p = 0; p < points.pointCount; ++p) {
    std::istringstream line(expected[static_cast<std::size_t>(p)]);
    double dx = 0, dy = 0;
    line >> dx >> dy;
    EXPECT_NEAR(scratch.x[p], dx, 1e-9) << "point " << p;
    EXPECT_NEAR(scratch.y[p], dy, 1e-9) << "point " << p;
  }
}

TEST(VariationInstances, FvarRecordsAsFontToolsReadsThem) {
  SKIP_WITHOUT_FONTTOOLS();
  for (const bool postScriptNames : {true, false}) {
    SCOPED_TRACE(postScriptNames ? "with postScriptNameIDs" : "without");
    VarFontRecipe recipe = var_fonts::metricsFont();
    // The name ID is optional in an instance record. Python prints 0xFFFF where it is absent, so
    // the reader has to report 65535 for it too.
    if (!postScriptNames) recipe.instances[1].postScriptNameID = std::nullopt;
    const fixture::Bytes bytes = recipe.build();
    support::TempDir dir;
    dir.write("font.ttf", bytes);
    // Coordinates are printed as 16.16 integers in the order of fvar's axes, because fontTools
    // keeps them in a dictionary by tag while the reader gives them by axis index.
    const std::vector<std::string> expected = python(
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont('" +
        (dir.path / "font.ttf").string() +
        "')\n"
        "for i in f['fvar'].instances:\n"
        "    print(i.subfamilyNameID, getattr(i, 'postscriptNameID', 0xFFFF), "
        "' '.join(str(round(i.coordinates[a.axisTag] * 65536)) for a in f['fvar'].axes))\n");
    auto font = varcheck::openFont(bytes);
    ASSERT_EQ(font->fault, orvale::VarFault::none);
    ASSERT_EQ(font->axes.instanceCount, expected.size());
    for (int i = 0; i < font->axes.instanceCount; ++i) {
      orvale::NamedInstance instance;
      ASSERT_TRUE(orvale::readNamedInstance(font->axes, i, instance));
      std::ostringstream ours;
      ours << instance.subfamilyNameID << " " << instance.postScriptNameID;
      for (int axis = 0; axis < font->axes.axisCount; ++axis)
        ours << (axis ? " " : " ") << instance.coordinates[axis];
      EXPECT_EQ(ours.str(), expected[static_cast<std::size_t>(i)]);
    }
    // Valid indices end at instanceCount - 1; the first one past that must be refused, not read
    // from the bytes that follow.
    orvale::NamedInstance none;
    EXPECT_FALSE(orvale::readNamedInstance(font->axes, font->axes.instanceCount, none));
  }
}

// A font whose advances vary by HVAR alone (gvar moves outlines only), so that a reader of the
// phantom points would find the default advances.
fixture::Bytes hvarOnly(const std::optional<fixture::Bytes>& map, bool longWords) {
  // Both arguments choose an encoding, not other deltas: map is the advance map, or none for the
  // implicit one, and longWords the width of the first subtable's deltas.
  VarFontRecipe recipe = var_fonts::metricsFont();
  recipe.mvar = std::nullopt;
  for (var_fixture::GlyphVariationRecipe& glyph : recipe.variations) {
    for (var_fixture::TupleRecipe& tuple : glyph.tuples) {
      // A tuple's deltas end with the four phantom points; the third from the end is the right
      // one, whose x sets the advance. Each tuple therefore needs at least three entries.
      const std::size_t right = tuple.dx.size() - 3;
      tuple.dx[right] = 0;
    }
  }
  recipe.glyphs.push_back(var_fonts::space(333));
  // One tent per axis in each region, where {0, 0, 0} leaves that axis out. The last region
  // depends on two axes, so its scalar is the product of two factors.
  const std::vector<var_fixture::RegionRecipe> regions = {
      {{0, 16384, 16384}, {0, 0, 0}, {0, 0, 0}},
      {{0, 0, 0}, {0, 16384, 16384}, {0, 0, 0}},
      {{0, 0, 0}, {-16384, -16384, 0}, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}, {-16384, -16384, 0}},
      {{0, 8192, 16384}, {-16384, -16384, 0}, {0, 0, 0}}};
  // The first subtable has a column for each of regions 0 to 3, the second for regions 4 and 3 in
  // that order, so deltas must go by the listed region and not by column number. At normalised
  // coordinates (1, -1, -1) the first subtable's row 3 gives 100 - 200 + 31 = -69; its 900 belongs
  // to region 1, whose scalar is 0 there.
  const fixture::Bytes store = var_fixture::itemVariationStore(
      3, regions,
      {{{0, 1, 2, 3},
        {{40, 0, -25, 7}, {-3, 2, 1, 0}, {0, 0, 0, 0}, {100, 900, -200, 31}},
        longWords,
        longWords ? 2 : 0},
       {{4, 3}, {{77, -1}, {-128, 127}, {300, -300}}}});
  recipe.hvar = var_fixture::hvarTable(store, map);
  return recipe.build();
}

TEST(VariationHvar, AdvancesThroughEveryKindOfMapAsHarfBuzzGivesThem) {
  using var_fixture::deltaSetIndexMap;
  struct Case {
    const char* what;
    std::optional<fixture::Bytes> map;
    bool longWords;
  };
  // Each pair is a subtable and a row in it: {1, 2} is the second subtable's {300, -300}. The last
  // argument is the number of bits for the row, so with 4 bits {1, 0} is packed as 0x10. Glyphs
  // past the end of a map use its last entry, here {0, 3}.
  const std::vector<Case> cases = {
      {"the implicit map", std::nullopt, false},
      {"the implicit map over 32-bit deltas", std::nullopt, true},
      {"format 0, 1-byte entries", deltaSetIndexMap(0, {{0, 3}, {1, 0}, {0, 1}, {1, 2}}, 1, 4),
       false},
      {"format 0, 2-byte entries, past its end", deltaSetIndexMap(0, {{1, 1}, {0, 3}}, 2, 8), true},
      {"format 1, 3-byte entries", deltaSetIndexMap(1, {{1, 2}, {0, 0}, {0, 3}, {1, 1}}, 3, 12),
       false},
      {"format 1, 4-byte entries", deltaSetIndexMap(1, {{0, 1}, {1, 0}, {0, 3}, {1, 2}}, 4, 16),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fixture::Bytes bytes = hvarOnly(c.map, c.longWords);
    auto font = varcheck::openFont(bytes);
    ASSERT_EQ(font->fault, orvale::VarFault::none);
    // Counts glyphs over all three locations whose advance differs from the default in hmtx.
    // Without it the case would also pass if both readers ignored HVAR.
    int changed = 0;
    for (const char* location :
         {"wght=900,wdth=75,slnt=-12", "wght=650,wdth=80,slnt=0", "wght=100,wdth=125,slnt=-6"}) {
      SCOPED_TRACE(location);
      auto instance = varcheck::instanceAt(*font, location);
      ASSERT_EQ(instance->fault, orvale::VarFault::none);
      const std::vector<orvale::VariedGlyph> glyphs =
          varcheck::variedGlyphs(*instance, font->font.glyphCount);
      const varcheck::HarfBuzzFont harfbuzz(bytes, location);
      for (std::uint16_t g = 0; g < font->font.glyphCount; ++g) {
        EXPECT_EQ(glyphs[g].advance, harfbuzz.advance(g)) << "glyph " << g;
        std::uint16_t advance = 0;
        std::int16_t lsb = 0;
        orvale::horizontalMetricsOf(font->font, g, advance, lsb);
        if (glyphs[g].advance != advance) ++changed;
      }
    }
    EXPECT_GE(changed, 6);  // the deltas took effect
  }
}

// HarfBuzz is linked in, so unlike the tests that run Python this one has no fontTools check to
// skip it.
TEST(VariationMvar, MetricDeltasAsHarfBuzzGivesThem) {
  const fixture::Bytes bytes = var_fonts::metricsFont().build();
  auto font = varcheck::openFont(bytes);
  ASSERT_EQ(font->fault, orvale::VarFault::none);
  const char* const tags[] = {"xhgt", "cpht", "undo", "unds", "strs",
                              "stro", "hasc", "hcrn", "hdsc", "sbxs"};
  int varied = 0;
  for (const char* location :
       {"wght=900,wdth=75,slnt=-12", "wght=250,wdth=110,slnt=-4", "wght=400,wdth=100,slnt=0"}) {
    SCOPED_TRACE(location);
    auto instance = varcheck::instanceAt(*font, location);
    const varcheck::HarfBuzzFont harfbuzz(bytes, location);
    for (const char* tag : tags) {
      // Packs the four characters with the first in the highest byte, so "xhgt" is 0x78686774.
      // HarfBuzz's metric tags have the same values, which makes the cast below valid.
      const orvale::Tag number = (orvale::Tag{static_cast<unsigned char>(tag[0])} << 24) |
                                 (orvale::Tag{static_cast<unsigned char>(tag[1])} << 16) |
                                 (orvale::Tag{static_cast<unsigned char>(tag[2])} << 8) |
                                 static_cast<unsigned char>(tag[3]);
      const float theirs =
          hb_ot_metrics_get_variation(harfbuzz.font(), static_cast<hb_ot_metrics_tag_t>(number));
      // variedMetric returns the metric with its delta added, so a base of 1000 is passed in and
      // taken off again. HarfBuzz's delta is an unrounded float and is rounded before the
      // comparison.
      const std::int32_t ours = orvale::variedMetric(*instance->instance, number, 1000) - 1000;
      EXPECT_EQ(ours, orvale::roundToUnit(theirs)) << tag;
      if (ours != 0) ++varied;
    }
    hb_position_t xHeight = 0;
    // Here HarfBuzz adds the delta to the font's own x-height, so the 500 below must stay equal to
    // the value in the fixture's OS/2 table.
    ASSERT_TRUE(hb_ot_metrics_get_position(harfbuzz.font(), HB_OT_METRICS_TAG_X_HEIGHT, &xHeight));
    EXPECT_EQ(orvale::variedMetric(*instance->instance, orvale::makeTag("xhgt"), 500), xHeight);
  }
  // Of the 30 comparisons at least 10 must have a delta other than zero, or agreement could mean
  // only that neither side applied MVAR.
  EXPECT_GE(varied, 10);
}

// --- damaged tables ------------------------------------------------------------------------------

TEST(VariationTableFaults, DamagedOrOversizedTablesAreRefused) {
  // Puts data in place of one table of the metrics font and builds the file anew, so that the
  // table named is the only one that differs.
  const auto withTable = [](const std::string& tag, const fixture::Bytes& data) {
    return fixture::buildFont(fixture::replaced(var_fonts::metricsFont().tables(), tag, data));
  };
  // Returns a copy that can be damaged freely. A tag the font lacks gives empty bytes, so the
  // edits by index below need tags that metricsFont writes.
  const auto tableOf = [](const std::string& tag) {
    for (const fixture::Table& t : var_fonts::metricsFont().tables()) {
      if (t.tag == tag) return t.data;
    }
    return fixture::Bytes{};
  };
  std::vector<var_fixture::AxisRecipe> many;
  for (int i = 0; i < 17; ++i) many.push_back({"ax" + std::to_string(10 + i), 0, 0, 1});
  fixture::Bytes hvar = tableOf("HVAR");
  // Offsets are big-endian, so this byte counts 256 each and makes the offset at least 61440.
  hvar[6] = 0xF0;  // the store's offset (bytes 4 to 7) past the table
  fixture::Bytes map = tableOf("HVAR");
  // The index counts back from the end, so it holds only while the map is the last part of HVAR
  // and keeps its length.
  map[map.size() - 12] = 2;  // the map's format (its 12 bytes end the table): 2 is none
  fixture::Bytes mvar = tableOf("MVAR");
  // The low byte of the record count. At 8 bytes a record, 64 records need 512 bytes after the
  // 12-byte header.
  mvar[9] = 0x40;  // 64 value records
  fixture::Bytes shortFvar = tableOf("fvar");
  // The low byte of axisSize. An axis record takes 20 bytes: a tag, three 16.16 values, flags and
  // a name ID.
  shortFvar[11] = 16;  // axisSize 16
  VarFontRecipe twoAxisAvar = var_fonts::metricsFont();
  twoAxisAvar.avar = std::vector<var_fixture::SegmentMap>{{}, {}};
  const fixture::Bytes gvar = tableOf("gvar");
  // The header is 20 bytes long and keeps its glyph count and offsets, which now point past the
  // end of the table.
  const fixture::Bytes gvarHeader(gvar.begin(), gvar.begin() + 20);
  std::vector<fixture::Table> tooMany = var_fonts::metricsFont().tables();
  for (int i = 0; i < 60; ++i) tooMany.push_back({"x" + std::to_string(100 + i), {0}});
  struct Case {
    const char* what;
    fixture::Bytes font;
    bool atOpening;  // refused when the font is opened, else when the instance is prepared
    orvale::VarFault fault;
  };
  const std::vector<Case> cases = {
      {"17 axes", withTable("fvar", var_fixture::fvarTable(many, {})), true,
       orvale::VarFault::tooLarge},
      {"axis records of 16 bytes", withTable("fvar", shortFvar), true, orvale::VarFault::damaged},
      {"avar for two axes of three", twoAxisAvar.build(), true, orvale::VarFault::damaged},
      {"65 tables", fixture::buildFont(tooMany), true, orvale::VarFault::tooLarge},
      {"a table past the end of the file", fixture::buildFont([] {
         std::vector<fixture::Table> t = var_fonts::metricsFont().tables();
         // An offset of 16777200, far beyond this small file; the tables' contents are left as
         // they were.
         t[2].offset = 0x00FFFFF0;
         return t;
       }()),
       true, orvale::VarFault::damaged},
      {"HVAR's store outside HVAR", withTable("HVAR", hvar), false, orvale::VarFault::damaged},
      {"a DeltaSetIndexMap of format 2", withTable("HVAR", map), false, orvale::VarFault::damaged},
      {"MVAR records past its end", withTable("MVAR", mvar), false, orvale::VarFault::damaged},
      {"gvar cut to its header", withTable("gvar", gvarHeader), false, orvale::VarFault::damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto font = varcheck::openFont(c.font);
    if (c.atOpening) {
      EXPECT_EQ(font->fault, c.fault);
      continue;
    }
    // Damage in HVAR, MVAR or gvar must not stop the font from opening; it comes to light only
    // when an instance is prepared, so a fault here would mean it was reported at the wrong stage.
    ASSERT_EQ(font->fault, orvale::VarFault::none);
    EXPECT_EQ(varcheck::instanceAt(*font, "wght=900")->fault, c.fault);
  }
}

}  // namespace
