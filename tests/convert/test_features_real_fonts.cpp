// The features of -f on real fonts against HarfBuzz, with ec.enc: every code gets the glyph that
// HarfBuzz shows for its character with the same features on (its own default features off),
// its width is that glyph's advance, its companion name leads HarfBuzz to that glyph, and every
// kern between two codes is what HarfBuzz gives the pair with the same features and `kern' on.
// fontTools (tests/scripts/code_characters.py) gives each code's character.
#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "code_characters.h"
#include "feature_road.h"
#include "harfbuzz_shaper.h"
#include "pl_file.h"
#include "support.h"
#include "tex_round_trip.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* label;
  const char* path;
  std::vector<std::string> features;
  int substituted;  // codes whose glyph the features change, at least
};

const char* const kGaramond = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
const char* const kLibertine = "/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf";
const char* const kNotoSerif = "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf";

// Each font's stylistic set that changes glyphs of ec.enc (EB Garamond's ss07: h and k); Noto
// Serif's only one, ss03, changes just U+0192, which ec.enc lacks.
const Case kCases[] = {
    {"EBGaramond_smcp", kGaramond, {"smcp"}, 80},
    {"EBGaramond_c2sc", kGaramond, {"c2sc"}, 80},
    {"EBGaramond_onum", kGaramond, {"onum"}, 1},
    {"EBGaramond_ss07", kGaramond, {"ss07"}, 2},
    {"EBGaramond_smcp_c2sc_onum", kGaramond, {"smcp", "c2sc", "onum"}, 170},
    {"Libertine_smcp", kLibertine, {"smcp"}, 80},
    {"Libertine_c2sc", kLibertine, {"c2sc"}, 80},
    {"Libertine_onum", kLibertine, {"onum"}, 10},
    {"Libertine_ss01", kLibertine, {"ss01"}, 3},
    {"Libertine_smcp_c2sc_onum", kLibertine, {"smcp", "c2sc", "onum"}, 170},
    {"NotoSerif_smcp", kNotoSerif, {"smcp"}, 80},
    {"NotoSerif_c2sc", kNotoSerif, {"c2sc"}, 80},
    {"NotoSerif_onum", kNotoSerif, {"onum"}, 10},
    {"NotoSerif_ss03", kNotoSerif, {"ss03"}, 0},
    {"NotoSerif_smcp_c2sc_onum", kNotoSerif, {"smcp", "c2sc", "onum"}, 170},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

std::string encodingPath() {
  std::string path = support::runProgram("kpsewhich", {"ec.enc"}, fs::current_path()).out;
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

std::string missing(const Case& c) {
  if (!fs::exists(c.path)) return std::string(c.path) + " is not installed";
  if (encodingPath().empty()) return "kpsewhich does not find ec.enc";
  const support::Run fontTools =
      support::runProgram("/usr/bin/python3", {"-c", "import fontTools"}, fs::current_path());
  return fontTools.status == 0 ? "" : "fontTools is not installed";
}

// HarfBuzz with every default feature off but those given.
std::vector<hb_feature_t> featureList(const std::vector<std::string>& on) {
  std::vector<hb_feature_t> features = hbtest::onlyFeature("");
  for (const std::string& tag : on) {
    hb_feature_t feature;
    EXPECT_TRUE(hb_feature_from_string(("+" + tag).c_str(), -1, &feature));
    features.push_back(feature);
  }
  return features;
}

// Unicode's default ignorable characters among those of TeX's encodings (U+00AD, and U+200C for
// compwordmark): a shaper hides them by that property, which the font's tables do not show.
bool defaultIgnorable(int character) {
  return character == 0x00AD || character == 0x034F ||
         (character >= 0x200B && character <= 0x200F) ||
         (character >= 0x2060 && character <= 0x206F) || character == 0xFEFF;
}

// The codes of ec.enc whose names stand for ligatures, with their letters.
const std::map<std::string, std::string> kLigatureLetters = {
    {"ff", "ff"},   {"fi", "fi"}, {"fl", "fl"}, {"ffi", "ffi"},
    {"ffl", "ffl"}, {"IJ", "IJ"}, {"ij", "ij"}};

// The glyph HarfBuzz takes a driver name for: the font's names, uniXXXX, or index<N>.
int glyphOfName(hb_font_t* font, const std::string& name) {
  if (name.rfind("index", 0) == 0) return std::stoi(name.substr(5));
  hb_codepoint_t glyph = 0;
  return hb_font_glyph_from_string(font, name.c_str(), -1, &glyph) ? static_cast<int>(glyph) : -1;
}

class FeaturesRealFonts : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const std::string why = missing(GetParam());
    if (!why.empty()) {
      if (support::inCi()) FAIL() << why;
      GTEST_SKIP() << why;
    }
    encoding_ = road::texEncoding("ec.enc");
    ASSERT_NE(encoding_, nullptr);
    expected_ = oracle::codeCharacters(GetParam().path, encodingPath());
    ASSERT_EQ(expected_.error, "");
    ASSERT_GT(expected_.codes.size(), 200u);
    text_ = support::readFile(GetParam().path);
    const fixture::Bytes bytes(text_.begin(), text_.end());
    conversion_ =
        road::convertWithFeatures(bytes, *encoding_, {GetParam().features, true, 0, 65536});
    ASSERT_EQ(conversion_.result, 0) << conversion_.console;
    pl_ = plfile::parsePl(conversion_.pl);
    ASSERT_EQ(pl_.error, "");
    font_ = std::make_unique<hbtest::Font>(text_);  // over text_, which it does not copy
  }

  std::unique_ptr<orvale::Encoding> encoding_;
  oracle::CodeCharacters expected_;
  std::string text_;
  road::FeatureConversion conversion_;
  plfile::PlFile pl_;
  std::unique_ptr<hbtest::Font> font_;
};

// The glyph of every code with a character, its width and its driver name.
TEST_P(FeaturesRealFonts, EveryCodeHasTheGlyphHarfBuzzShowsForItsCharacter) {
  const Case& c = GetParam();
  EXPECT_EQ(conversion_.featuresApplied, (1u << c.features.size()) - 1) << conversion_.console;
  std::vector<std::string> withLiga = c.features;
  withLiga.push_back("liga");
  hb_font_t* const font = font_->font();
  hbtest::Shaper shaper(font, featureList(c.features));
  hbtest::Shaper ligatures(font, featureList(withLiga));
  const double unitsPerEm = hb_face_get_upem(hb_font_get_face(font));
  int compared = 0;
  int agreeing = 0;
  int substituted = 0;
  int ligated = 0;
  std::vector<std::string> notComparable;
  std::vector<std::string> problems;
  for (const auto& [code, entry] : expected_.codes) {
    const int ours = conversion_.glyph[static_cast<std::size_t>(code)];
    if (entry.glyph < 0 || ours < 0) {
      if ((entry.glyph < 0) != (ours < 0)) problems.push_back(entry.name + ": found differently");
      continue;
    }
    if (entry.character < 0 || defaultIgnorable(entry.character)) {
      notComparable.push_back(entry.name +
                              (entry.character < 0 ? " (no character)" : " (ignorable)"));
      continue;
    }
    hbtest::Shaped shaped = shaper.shape({static_cast<hb_codepoint_t>(entry.character)});
    // A ligature's code: what HarfBuzz shows for its letters with `liga' as well, when that is
    // one glyph.
    const auto letters = kLigatureLetters.find(entry.name);
    if (letters != kLigatureLetters.end()) {
      const std::string& text = letters->second;
      const hbtest::Shaped ligature =
          ligatures.shape(std::vector<hb_codepoint_t>(text.begin(), text.end()));
      if (ligature.glyphs.size() == 1) {
        ligated += ligature.glyphs != shaped.glyphs;
        shaped = ligature;
      }
    }
    if (shaped.glyphs.size() != 1) {
      notComparable.push_back(entry.name + " (" + std::to_string(shaped.glyphs.size()) +
                              " glyphs)");
      continue;
    }
    ++compared;
    substituted += shaped.glyphs[0] != entry.glyph;
    const std::string where = "code " + std::to_string(code) + " (" + entry.name + ")";
    if (ours == shaped.glyphs[0]) {
      ++agreeing;
    } else {
      problems.push_back(where + ": ours " + std::to_string(ours) + ", HarfBuzz " +
                         std::to_string(shaped.glyphs[0]));
    }
    const int advance = hb_font_get_glyph_h_advance(font, static_cast<hb_codepoint_t>(ours));
    const std::string width = textest::fixed7(advance / unitsPerEm);
    if (pl_.chars.at(code).widthText != width) {
      problems.push_back(where + ": width " + pl_.chars.at(code).widthText + ", HarfBuzz " + width);
    }
    const std::string& name = conversion_.names[static_cast<std::size_t>(code)];
    if (glyphOfName(font, name) != ours) problems.push_back(where + ": driver name " + name);
  }
  std::printf(
      "[ harfbuzz ] %s: the glyphs of %d of %d codes agree (%d substituted, %d by a "
      "ligature of their letters); %zu not comparable: %s\n",
      c.label, agreeing, compared, substituted, ligated, notComparable.size(),
      testing::PrintToString(notComparable).c_str());
  EXPECT_EQ(textest::summary(problems), "");
  EXPECT_EQ(agreeing, compared);
  EXPECT_GE(substituted, c.substituted);
  EXPECT_LT(notComparable.size(), 5u);
}

// Every pair of codes with characters, shaped with the features and `kern' on: where HarfBuzz
// shows the codes' glyphs, the first glyph's advance less its own is the PL's kern, for every
// pair without a LIG and not removed by the encoding.
TEST_P(FeaturesRealFonts, KernsAreWhatHarfBuzzGivesEveryPairWithTheFeatures) {
  const Case& c = GetParam();
  std::vector<std::string> withKern = c.features;
  withKern.push_back("kern");
  hb_font_t* const font = font_->font();
  hbtest::Shaper shaper(font, featureList(withKern));
  const double unitsPerEm = hb_face_get_upem(hb_font_get_face(font));
  int compared = 0;
  int agreeing = 0;
  int kerned = 0;
  int notComparable = 0;
  std::vector<std::string> problems;
  for (const auto& [left, leftEntry] : expected_.codes) {
    if (leftEntry.character < 0) continue;
    std::map<int, double> kerns;
    if (pl_.kerns.count(left) != 0) {
      for (const plfile::Kern& kern : pl_.kerns.at(left)) kerns[kern.right] = kern.amount;
    }
    std::map<int, int> ligs;
    if (pl_.ligs.count(left) != 0) {
      for (const plfile::Lig& lig : pl_.ligs.at(left)) ligs[lig.right] = lig.result;
    }
    const int leftGlyph = conversion_.glyph[static_cast<std::size_t>(left)];
    for (const auto& [right, rightEntry] : expected_.codes) {
      if (rightEntry.character < 0) continue;
      if (ligs.count(right) != 0 || expected_.removed(leftEntry.name, rightEntry.name)) continue;
      const int rightGlyph = conversion_.glyph[static_cast<std::size_t>(right)];
      const hbtest::Shaped shaped =
          shaper.shape({static_cast<hb_codepoint_t>(leftEntry.character),
                        static_cast<hb_codepoint_t>(rightEntry.character)});
      // HarfBuzz shows other glyphs for the pair, or takes the first glyph for a mark of GDEF,
      // whose advance it zeroes.
      if (shaped.glyphs.size() != 2 || shaped.glyphs[0] != leftGlyph ||
          shaped.glyphs[1] != rightGlyph ||
          hb_ot_layout_get_glyph_class(hb_font_get_face(font),
                                       static_cast<hb_codepoint_t>(leftGlyph)) ==
              HB_OT_LAYOUT_GLYPH_CLASS_MARK) {
        ++notComparable;
        continue;
      }
      const int harfBuzz = shaped.advances[0] - hb_font_get_glyph_h_advance(
                                                    font, static_cast<hb_codepoint_t>(leftGlyph));
      const auto it = kerns.find(right);
      const int ours =
          it == kerns.end() ? 0 : static_cast<int>(std::lround(it->second * unitsPerEm));
      ++compared;
      kerned += harfBuzz != 0;
      if (ours == harfBuzz) {
        ++agreeing;
      } else if (problems.size() < 20) {
        problems.push_back(leftEntry.name + " " + rightEntry.name + ": ours " +
                           std::to_string(ours) + ", HarfBuzz " + std::to_string(harfBuzz));
      }
    }
  }
  std::printf(
      "[ harfbuzz ] %s: the kerns of %d of %d code pairs agree (%d kerned, %d not "
      "comparable)\n",
      c.label, agreeing, compared, kerned, notComparable);
  EXPECT_EQ(agreeing, compared) << testing::PrintToString(problems);
  EXPECT_GT(kerned, 200);
  EXPECT_LT(notComparable, compared / 50);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FeaturesRealFonts, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.label);
                         });

}  // namespace
