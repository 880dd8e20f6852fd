/*
 * Assembles recipes for small variable fonts whose outlines and deltas exercise different parts of
 * glyph variation, and lists the TrueType ones with the axis settings to try. A glyph is known by
 * its position in the recipe, so components, variations, metric deltas and CFF2 charstrings must
 * all keep the same order. In gvar, deltas pair up with the glyph's points (or a composite's
 * components) followed by four phantom points, the second of which moves the advance. The CFF2
 * font reuses the same recipe for its other tables and swaps the outlines when its tables are
 * collected.
 */
#include "variation_fonts.h"

#include <cmath>

namespace var_fonts {

using var_fixture::box;
using var_fixture::ComponentRecipe;
using var_fixture::Contour;
using var_fixture::GlyphRecipe;
using var_fixture::GlyphVariationRecipe;
using var_fixture::TupleRecipe;
using var_fixture::VarFontRecipe;

// Deltas written for the result must count each contour's points in order, then the four phantom
// points: one box needs 5 + 4 = 9 values.
GlyphRecipe outline(std::uint16_t advance, std::vector<Contour> contours) {
  GlyphRecipe glyph;
  glyph.advance = advance;
  glyph.contours = std::move(contours);
  return glyph;
}

// In gvar each component counts as a single point that shifts its offset, so two components need 2
// + 4 = 6 deltas, however many points they draw.
GlyphRecipe composite(std::uint16_t advance, std::vector<ComponentRecipe> components) {
  GlyphRecipe glyph;
  glyph.advance = advance;
  glyph.components = std::move(components);
  return glyph;
}

// With no outline, only the four phantom points are left to vary. The CFF2 font also uses this for
// glyphs whose outlines live in charstrings.
GlyphRecipe space(std::uint16_t advance) {
  GlyphRecipe glyph;
  glyph.advance = advance;
  return glyph;
}

// Leaves the glyphs to the caller. The default is off centre, so the two sides normalise
// differently: 650 gives (650 - 400) / 500 = 0.5, while 250 gives (250 - 400) / 300 = -0.5.
VarFontRecipe weightFont() {
  VarFontRecipe recipe;
  recipe.axes = {{"wght", 100, 400, 900}};
  recipe.instances = {{256, {100}}, {257, {400}}, {258, {900}}};
  return recipe;
}

VarFontRecipe embeddedPeaks() {
  VarFontRecipe recipe = weightFont();
  // Glyph 4 places glyph 2 and a half-size glyph 3 (8192 is 0.5). Glyph 5 nests glyph 4 and adds
  // glyph 3 through a full 2x2 matrix, so inserting or moving a glyph means renumbering these
  // components.
  recipe.glyphs = {
      outline(500, {box(50, 0, 450, 700)}),
      space(250),
      outline(600, {box(60, -10, 540, 710), box(160, 90, 440, 610)}),
      outline(600, {{{0, 0}, {300, 600}, {600, 0}}}),
      composite(1300, {{2, 0, 0}, {3, 650, 100, {8192}}}),
      composite(2100, {{4, 20, -30, {}, true}, {3, 1400, 0, {16384, -4096, 16384, 16384}}}),
  };
  // An empty {} for the points means nullopt, which here writes private numbers for every point.
  // Glyph 0's advance gets +40 at wght=900 and -20 at wght=100, so it is 540 and 480 there, and
  // 520 at wght=650, where the scalar is 0.5. Glyph 5 lists only points 1 and 3: its second
  // component moves by (73, -11) and its right phantom point by 73.
  recipe.variations = {
      {std::nullopt,
       {{{16384},
         -1,
         {},
         {},
         {},
         {-20, -20, 0, 20, 20, 0, 40, 0, 0},
         {0, 30, 40, 30, 0, 0, 0, 0, 0}},
        {{-16384},
         -1,
         {},
         {},
         {},
         {10, 10, 0, -10, -10, 0, -20, 0, 0},
         {0, -20, -20, -20, 0, 0, 0, 0, 0}}}},
      {std::nullopt, {{{16384}, -1, {}, {}, {}, {0, 50, 0, 0}, {0, 0, 0, 0}}}},
      {std::nullopt,
       {{{16384},
         -1,
         {},
         {},
         {},
         {-30, -30, 0, 30, 30, 20, 20, 0, -20, -20, 0, 60, 0, 0},
         {-5, 5, 8, 5, -5, 0, -3, -3, -3, 0, 0, 0, 0, 0}}}},
      {},
      {std::nullopt,
       {{{16384}, -1, {}, {}, {}, {0, 31, 0, 91, 0, 0}, {0, 15, 0, 0, 0, 0}},
        {{-16384}, -1, {}, {}, {}, {5, -21, 0, -45, 0, 0}, {0, -7, 0, 0, 0, 0}}}},
      {std::nullopt, {{{16384}, -1, {}, {}, std::vector<int>{1, 3}, {73, 73}, {-11, 0}}}},
  };
  return recipe;
}

VarFontRecipe sharedTuplesAndInferredPoints() {
  VarFontRecipe recipe;
  recipe.axes = {{"wght", 100, 400, 900}, {"wdth", 75, 100, 125}};
  recipe.instances = {{256, {100, 75}}, {257, {400, 100}}, {258, {900, 125}, 259}};
  recipe.sharedTuples = {{16384, 0}, {0, 16384}, {16384, 16384}, {-16384, 0}};
  // Inferred deltas depend on these coordinates. In glyph 3, points 1 and 3 get x deltas 10 and 30
  // at x = 100 and 300, so point 2 at x = 200 gets 20, while points 0 and 4 lie outside and take
  // the nearer delta, 10 and 30. Both listed points have y = 500 but different y deltas, so the
  // unlisted points get 0 in y.
  recipe.glyphs = {
      outline(500, {box(50, 0, 450, 700)}),
      outline(900, {box(0, 0, 200, 300), box(300, 0, 500, 300), box(600, 0, 800, 300)}),
      outline(500, {{{0, 0}, {0, 400}, {200, 450, false}, {400, 400}, {400, 0}},
                    box(100, 100, 300, 300)}),
      outline(500, {{{0, 0}, {100, 500}, {200, 0}, {300, 500}, {400, 0}}}),
  };
  // 19 is glyph 1's three boxes of 5 points plus the four phantom points. Its last tuple uses
  // std::vector<int>{}, the count 0 for every point, which is not the same as nullopt: that would
  // pick the glyph's shared points.
  std::vector<int> everyX(19), everyY(19);
  for (int i = 0; i < 19; ++i) {
    everyX[static_cast<std::size_t>(i)] = (i * 7) % 11 - 5;
    everyY[static_cast<std::size_t>(i)] = (i * 5) % 9 - 4;
  }
  // Glyph 1's shared points cover three cases. Points 0 and 2 make the rest of the first box
  // interpolate, point 6 alone shifts the whole second box by its own delta, and the third box has
  // no listed point and stays put. Point 16 is the right phantom point, so the advance grows by 40
  // at the first tuple's peak.
  recipe.variations = {
      {},
      {std::vector<int>{0, 2, 6, 16},
       {{{}, 0, {}, {}, std::nullopt, {-10, 0, 25, 40}, {0, 30, 5, 0}},
        {{}, 1, {}, {}, std::nullopt, {5, 5, -8, 20}, {3, 0, 0, 0}},
        {{}, 2, {}, {}, std::nullopt, {2, 2, 2, 2}, {2, 2, 2, 0}},
        {{}, 3, {}, {}, std::vector<int>{}, everyX, everyY}}},
      {std::nullopt,
       {{{}, 0, {}, {}, std::vector<int>{0, 1}, {10, 20}, {0, 50}},
        {{0, -16384}, -1, {}, {}, std::vector<int>{3, 4}, {-15, -15}, {5, -5}}}},
      {std::nullopt, {{{}, 0, {}, {}, std::vector<int>{1, 3}, {10, 30}, {20, -20}}}},
  };
  return recipe;
}

VarFontRecipe intermediateRegionsAndWords() {
  VarFontRecipe recipe = weightFont();
  recipe.longGvarOffsets = true;
  recipe.longLoca = true;
  Contour ring;
  // On-curve and off-curve points alternate, and the even count keeps that true where point 299
  // meets point 0.
  for (int i = 0; i < 300; ++i) {
    const double angle = 2 * M_PI * i / 300;
    ring.push_back({500 + static_cast<int>(std::lround(400 * std::cos(angle))),
                    500 + static_cast<int>(std::lround(400 * std::sin(angle))), i % 2 == 0});
  }
  recipe.glyphs = {outline(500, {box(50, 0, 450, 700)}), outline(1000, {ring}),
                   outline(500, {box(100, 0, 400, 500)})};
  // 200 points exceed one run of packed point numbers. The x deltas go from zeros to values that
  // fit a byte (-125 to 124) and, from point 120, to ones that need a word (-540 down to -1093).
  std::vector<int> first200(200), dx(200), dy(200);
  for (int i = 0; i < 200; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    first200[k] = i;
    dx[k] = i < 60 ? 0 : i < 120 ? (i * 37) % 250 - 125 : 300 - 7 * i;
    dy[k] = i < 100 ? -i : 0;
  }
  // 300 ring points plus four phantom points. The y deltas from point 150 on, 850 down to 697,
  // need words.
  std::vector<int> allX(304, 0), allY(304, 0);
  for (std::size_t i = 0; i < 304; ++i) {
    allX[i] = i % 3 == 0 ? 0 : static_cast<int>(i % 50) - 25;
    allY[i] = i < 150 ? 0 : 1000 - static_cast<int>(i);
  }
  // Must follow the loop, which puts -24 here. At wght=900 this is the only tuple moving the
  // advance, giving 1000 + 120 = 1120.
  allX[301] = 120;  // the right phantom point
  // The first tuple peaks at 0.5 and fades to zero at 1, just as the third begins at 0.5 and rises
  // to 1. At wght=820 (0.84) their scalars are 0.32 and 0.68, and the second, with no intermediate
  // region, has 0.84.
  recipe.variations = {
      {},
      {std::nullopt,
       {{{8192}, -1, {0}, {16384}, first200, dx, dy},
        {{16384}, -1, {}, {}, std::vector<int>{3, 299}, {400, -300}, {-250, 260}},
        {{16384}, -1, {8192}, {16384}, std::vector<int>{}, allX, allY},
        {{-8192}, -1, {-16384}, {0}, std::vector<int>{10, 150, 301}, {-40, 40, -60}, {9, -9, 0}}}},
  };
  return recipe;
}

VarFontRecipe bentAxes() {
  VarFontRecipe recipe = sharedTuplesAndInferredPoints();
  // One map per axis, in axis order. wght=250 normalises to -8192 and becomes -4000, so a tuple
  // peaking at -16384 applies at about 0.24 instead of 0.5. The second map leaves wdth unchanged.
  recipe.avar = std::vector<var_fixture::SegmentMap>{
      {{-16384, -16384}, {-8192, -4000}, {0, 0}, {8192, 12000}, {16384, 16384}},
      {{-16384, -16384}, {0, 0}, {16384, 16384}}};
  return recipe;
}

VarFontRecipe metricsFont() {
  using var_fixture::RegionRecipe;
  VarFontRecipe recipe;
  recipe.axes = {{"wght", 100, 400, 900}, {"wdth", 75, 100, 125}, {"slnt", -12, 0, 0}};
  recipe.instances = {{256, {100, 100, 0}}, {257, {900, 75, -12}, 260}, {258, {400, 125, -6}}};
  recipe.glyphs = {outline(500, {box(50, 0, 450, 700)}), outline(600, {box(60, 0, 540, 720)}),
                   space(250)};
  // An axis with (0, 0, 0) does not limit its region. slnt has its default at its maximum, so only
  // a negative region can apply to it.
  const std::vector<RegionRecipe> regions = {
      {{0, 16384, 16384}, {0, 0, 0}, {0, 0, 0}},
      {{0, 0, 0}, {0, 16384, 16384}, {0, 0, 0}},
      {{0, 0, 0}, {-16384, -16384, 0}, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}, {-16384, -16384, 0}},
  };
  // Advance deltas: glyph 0 by item (0, 0), glyph 1 and (past the map's end) glyph 2 by (1, 0).
  const fixture::Bytes advances = var_fixture::itemVariationStore(
      3, regions,
      {{{0, 1, 2}, {{40, 0, -25}}, true, 1}, {{1, 0, 3}, {{300, -20, 5}, {1, 2, 3}}, false}});
  // Each map entry takes 3 bytes with the inner index in the low 12 bits, so (1, 0) is stored as 1
  // << 12 = 4096.
  recipe.hvar =
      var_fixture::hvarTable(advances, var_fixture::deltaSetIndexMap(1, {{0, 0}, {1, 0}}, 3, 12));
  // Rows are found by the inner index in the MVAR records below, so the two lists must stay in
  // step. The 200 in the last column does not fit a byte and makes all three columns wide. At
  // wght=900, wdth=75, slnt=-12 the undo row gives -12 + 4 = -8, as region 1 is off there.
  const fixture::Bytes metrics = var_fixture::itemVariationStore(3, regions,
                                                                 {{{0, 1, 3},
                                                                   {{30, -10, 0},
                                                                    {25, 0, 0},
                                                                    {-12, 0, 4},
                                                                    {20, 5, 0},
                                                                    {15, 0, 0},
                                                                    {10, 0, -3},
                                                                    {35, 0, 0},
                                                                    {0, 0, 200}}}});
  recipe.mvar = var_fixture::mvarTable(metrics, {{"xhgt", 0, 0},
                                                 {"cpht", 0, 1},
                                                 {"undo", 0, 2},
                                                 {"unds", 0, 3},
                                                 {"strs", 0, 4},
                                                 {"stro", 0, 5},
                                                 {"hasc", 0, 6},
                                                 {"hcrn", 0, 7}});
  // gvar: the same advance deltas on the right phantom point (peaks as the regions'), and some
  // outline deltas.
  const std::vector<int> wght = {16384, 0, 0}, wdth = {0, 16384, 0}, narrow = {0, -16384, 0},
                         slant = {0, 0, -16384};
  // Change these advances together with the HVAR rows, or the two tables disagree. At wght=900,
  // wdth=75, slnt=-12 glyph 0 comes to 500 + 40 - 25 = 515 and glyph 1 to 600 - 20 + 5 = 585
  // either way.
  recipe.variations = {
      {std::nullopt,
       {{wght,
         -1,
         {},
         {},
         std::nullopt,
         {-10, -10, 0, 10, 10, 0, 40, 0, 0},
         {0, 15, 15, 15, 0, 0, 0, 0, 0}},
        {narrow,
         -1,
         {},
         {},
         std::nullopt,
         {5, 5, 0, -5, -5, 0, -25, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
      {std::nullopt,
       {{wdth,
         -1,
         {},
         {},
         std::nullopt,
         {0, 0, 0, 300, 300, 0, 300, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {wght,
         -1,
         {},
         {},
         std::nullopt,
         {-8, -8, 0, 8, 8, 0, -20, 0, 0},
         {0, 12, 12, 12, 0, 0, 0, 0, 0}},
        {slant,
         -1,
         {},
         {},
         std::nullopt,
         {0, 150, 150, 150, 0, 0, 5, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
      {std::nullopt,
       {{wdth, -1, {}, {}, std::nullopt, {0, 300, 0, 0}, {0, 0, 0, 0}},
        {wght, -1, {}, {}, std::nullopt, {0, -20, 0, 0}, {0, 0, 0, 0}},
        {slant, -1, {}, {}, std::nullopt, {0, 5, 0, 0}, {0, 0, 0, 0}}}},
  };
  return recipe;
}

// The recipe still supplies metrics, fvar, avar and HVAR.
std::vector<fixture::Table> Cff2FontRecipe::tables() const {
  std::vector<fixture::Table> list =
      fixture::without(fixture::without(recipe.tables(), "glyf"), "loca");
  list.push_back({"CFF2", fixture::cff::buildCff2(cff2).bytes});
  return list;
}

// The sfnt version spells "OTTO", the mark of a font with CFF outlines.
fixture::Bytes Cff2FontRecipe::build() const { return fixture::buildFont(tables(), 0x4F54544F); }

Cff2FontRecipe cff2Font(bool format4) {
  namespace cff = fixture::cff;
  Cff2FontRecipe font;
  VarFontRecipe& recipe = font.recipe;
  recipe.axes = {{"wght", 100, 400, 900}, {"wdth", 75, 100, 125}};
  recipe.instances = {{256, {100, 100}}, {257, {900, 75}, 260}, {258, {650, 125}}};
  recipe.avar = std::vector<var_fixture::SegmentMap>{
      {{-16384, -16384}, {0, 0}, {8192, 10000}, {16384, 16384}}, {}};
  recipe.glyphs = {space(500), space(600), space(650), space(550), space(700), space(250)};
  using var_fixture::RegionRecipe;
  const std::vector<RegionRecipe> regions = {
      {{0, 16384, 16384}, {0, 0, 0}},
      {{-16384, -16384, 0}, {0, 0, 0}},
      {{0, 0, 0}, {0, 16384, 16384}},
      {{0, 8192, 16384}, {-16384, -16384, 0}},
  };
  // The rows are empty because CFF2 keeps its deltas in the charstrings and DICTs. The store only
  // says which regions a blend uses: 2 deltas per value under vsindex 0, 4 under vsindex 1.
  font.cff2.variationStore =
      var_fixture::itemVariationStore(2, regions, {{{0, 1}, {}}, {{0, 1, 2, 3}, {}}});
  // Advance deltas for wght+, wght- and wdth+, glyph by glyph.
  recipe.hvar = var_fixture::hvarTable(var_fixture::itemVariationStore(2, regions,
                                                                       {{{0, 1, 2},
                                                                         {{40, -20, 10},
                                                                          {120, -60, 30},
                                                                          {90, -45, -25},
                                                                          {60, -30, 15},
                                                                          {140, -70, 35},
                                                                          {20, -10, 0}}}}));
  using cff::Token;
  // A blend takes its values, then each value's deltas, then the number of values. Glyph 1 starts
  // at x = 50 with +20 and -10, so it starts at 70 at wght=900. Glyph 2 sets vsindex 1 before its
  // first blend and so gives four deltas per value. With so few subroutines the bias is 107, and
  // -107 calls number 0.
  font.cff2.charStrings = {
      cff::charstring({50, 0, "rmoveto", 400, 0, "rlineto", 0, 700, "rlineto", -400, 0, "rlineto"}),
      cff::charstring({50,  0,   20,  -10,     0,         0,    2,         "blend",  "rmoveto",
                       400, 60,  -40, 1,       "blend",   0,    "rlineto", 0,        700,
                       30,  -20, 1,   "blend", "rlineto", -200, 0,         "rlineto"}),
      cff::charstring({1,    "vsindex",   100, -20,  10,  -5, 3,  7,  1, "blend", "rmoveto",
                       0,    400,         300, 250,  25,  15, 20, 40, 1, "blend", 300,
                       -250, "rrcurveto", 0,   -300, -40, 0,  10, 0,  1, "blend", "rlineto"}),
      cff::charstring({-107, "callsubr"}),
      cff::charstring({-107, "callgsubr"}),
      cff::charstring({}),
  };
  font.cff2.fdArray = {cff::Cff2FontDictRecipe{}, cff::Cff2FontDictRecipe{}};
  // Called by glyph 3 under the default vsindex 0, so its blends carry two deltas per value.
  font.cff2.fdArray[0].privateDict.subrs = {
      cff::charstring({60, 0, -30, 10, 0, 0, 2, "blend", "rmoveto", 300, 50, 50, 1, "blend", 500,
                       "rlineto", -300, 0, "rlineto"})};
  // Glyph 4 takes its vsindex from here. The global subroutine it calls has four deltas per value
  // and would be misread under vsindex 0.
  font.cff2.fdArray[1].privateDict.vsindex = 1;
  // A blend in the Private DICT too (BlueValues), which the outlines do not take.
  font.cff2.fdArray[1].privateDict.extra = {{{-10, 20, 5, 3, -1, 0, 2, 1, 0, 4, 2}, 23}, {{}, 6}};
  font.cff2.globalSubrs = {cff::charstring({40, 0, "rmoveto", 200, 0, 10, 20, -30, 40, 2, 0, 0, 0,
                                            2, "blend", "rlineto", 0, 600, "rlineto"})};
  // Both formats hold the same ranges: glyphs 0 to 3 and 5 use font DICT 0, glyph 4 uses 1, and 6
  // is the end, equal to the glyph count.
  font.cff2.fdSelect = format4 ? cff::fdSelectFormat4({{0, 0}, {4, 1}, {5, 0}}, 6)
                               : cff::fdSelectFormat3({{0, 0}, {4, 1}, {5, 0}}, 6);
  return font;
}

const std::vector<FontCase>& builtFontCases() {
  // Built on the first call, so it is ready even when tests are registered during static
  // initialisation, and the returned reference stays valid. The entries name the recipe functions
  // without calling them.
  static const std::vector<FontCase> cases = {
      {"EmbeddedPeaksAndComposites",
       embeddedPeaks,
       {"wght=100", "wght=400", "wght=900", "wght=650", "wght=237"}},
      {"SharedTuplesAndIup",
       sharedTuplesAndInferredPoints,
       {"wght=100,wdth=75", "wght=900,wdth=125", "wght=400,wdth=125", "wght=700,wdth=90",
        "wght=160,wdth=111"}},
      {"IntermediateRegionsAndWords",
       intermediateRegionsAndWords,
       {"wght=100", "wght=400", "wght=900", "wght=650", "wght=275", "wght=820"}},
      {"Avar",
       bentAxes,
       {"wght=100,wdth=75", "wght=900,wdth=125", "wght=550,wdth=100", "wght=250,wdth=80"}},
      {"HvarAndMvar",
       metricsFont,
       {"wght=100,wdth=100,slnt=0", "wght=900,wdth=75,slnt=-12", "wght=400,wdth=125,slnt=-6",
        "wght=640,wdth=88,slnt=-3"}},
  };
  return cases;
}

// GoogleTest needs these names to be unique and made of letters, digits or underscores, which
// limits what a case can be called.
std::string fontCaseName(const testing::TestParamInfo<FontCase>& info) { return info.param.name; }

}  // namespace var_fonts
