// The f ligatures as a shaper shows them, on every font the tests read: ff, fi, fl, ffi and ffl
// typed with ec.enc go through the PL file's LIG steps as TeX takes them, and the glyphs of the
// codes TeX ends with are those HarfBuzz shows for the same letters with only `liga' on. Where
// HarfBuzz shows contextual forms of the letters instead (EB Garamond 12), TeX sets the letters.
#include <gtest/gtest.h>
#include <hb.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "feature_road.h"
#include "harfbuzz_shaper.h"
#include "pl_file.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

struct Font {
  const char* label;
  const char* path;
};

const Font kFonts[] = {
    {"Vera", "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf"},
    {"VeraSerif", "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraSe.ttf"},
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"DejaVuSerif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
    {"Carlito", "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf"},
    {"Lato", "/usr/share/fonts/truetype/lato/Lato-Regular.ttf"},
    {"Inter", "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf"},
    {"LatinModernRoman", "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf"},
    {"TeXGyrePagella",
     "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf"},
    {"EBGaramond12", "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf"},
    {"EBGaramond08", "/usr/share/fonts/opentype/ebgaramond/EBGaramond08-Regular.otf"},
    {"EBGaramond12TrueType", "/usr/share/fonts/truetype/ebgaramond/EBGaramond12-Regular.ttf"},
    {"EBGaramond08TrueType", "/usr/share/fonts/truetype/ebgaramond/EBGaramond08-Regular.ttf"},
    {"LinuxLibertine", "/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf"},
    {"NotoSerif", "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf"},
    {"CharisSIL", "/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf"},
};

void PrintTo(const Font& font, std::ostream* out) { *out << font.label; }

// The codes TeX ends with for the letters typed one after another (each letter's code is the
// letter in ec.enc), by the LIG steps of the PL file; empty when a step of another kind acts.
std::vector<int> codesTeXSets(const plfile::PlFile& pl, const std::string& text) {
  std::vector<int> codes;
  int current = static_cast<unsigned char>(text[0]);
  for (std::size_t i = 1; i < text.size(); ++i) {
    const int next = static_cast<unsigned char>(text[i]);
    const plfile::Lig* step = nullptr;
    if (pl.ligs.count(current) != 0) {
      for (const plfile::Lig& lig : pl.ligs.at(current)) {
        if (lig.right == next && step == nullptr) step = &lig;
      }
    }
    if (step == nullptr) {
      codes.push_back(current);
      current = next;
      continue;
    }
    if (step->op != "LIG") return {};
    current = step->result;
  }
  codes.push_back(current);
  return codes;
}

class ShapedLigatures : public testing::TestWithParam<Font> {};

TEST_P(ShapedLigatures, TheLigTableEndsWithTheGlyphsHarfBuzzShows) {
  const Font& font = GetParam();
  if (!fs::exists(font.path)) {
    if (support::inCi()) FAIL() << font.path << " is not installed";
    GTEST_SKIP() << font.path << " is not installed";
  }
  const auto encoding = road::texEncoding("ec.enc");
  ASSERT_NE(encoding, nullptr) << "kpsewhich does not find ec.enc";
  const std::string text = support::readFile(font.path);
  const road::FeatureConversion conversion = road::convertWithFeatures(
      fixture::Bytes(text.begin(), text.end()), *encoding, {{}, false, 0, 65536});
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  const plfile::PlFile pl = plfile::parsePl(conversion.pl);
  ASSERT_EQ(pl.error, "");

  hbtest::Font hbFont(text);
  hbtest::Shaper shaper(hbFont.font(), "liga");
  int agreeing = 0;
  int ligated = 0;
  int contextual = 0;
  std::string shown;
  for (const std::string letters : {"ff", "fi", "fl", "ffi", "ffl"}) {
    const hbtest::Shaped shaped =
        shaper.shape(std::vector<hb_codepoint_t>(letters.begin(), letters.end()));
    std::vector<int> harfBuzz(shaped.glyphs.begin(), shaped.glyphs.end());
    std::vector<int> own;
    for (const char letter : letters) {
      hb_codepoint_t glyph = 0;
      hb_font_get_nominal_glyph(hbFont.font(), static_cast<hb_codepoint_t>(letter), &glyph);
      own.push_back(static_cast<int>(glyph));
    }
    // As many glyphs as letters, but others than theirs: contextual forms (GSUB lookup types 5
    // and 6), which are left out; then TeX sets the letters as they are.
    const bool contextForms = harfBuzz.size() == letters.size() && harfBuzz != own;
    std::vector<int> ours;
    for (const int code : codesTeXSets(pl, letters)) {
      ours.push_back(conversion.glyph[static_cast<std::size_t>(code)]);
    }
    EXPECT_EQ(ours, contextForms ? own : harfBuzz) << letters;
    agreeing += !contextForms && ours == harfBuzz;
    ligated += harfBuzz.size() == 1;
    contextual += contextForms;
    shown += " " + letters + ":" + std::to_string(harfBuzz.size());
  }
  std::printf(
      "[ harfbuzz ] %s: %d of %d f ligatures agree, %d of one glyph, %d of contextual forms "
      "(glyphs shown:%s)\n",
      font.label, agreeing, 5 - contextual, ligated, contextual, shown.c_str());
  EXPECT_EQ(agreeing + contextual, 5);
}

INSTANTIATE_TEST_SUITE_P(Fonts, ShapedLigatures, testing::ValuesIn(kFonts),
                         [](const testing::TestParamInfo<Font>& param) {
                           return std::string(param.param.label);
                         });

}  // namespace
