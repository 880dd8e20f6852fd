// Ligatures as a shaper shows them, on built fonts: a code whose name stands for the characters
// of a GSUB ligature (fi for f i by the glyph list and Unicode's decomposition, f_f_i by its
// parts) takes the ligature's glyph when no code has it, and the LIG steps lead to that code.
// HarfBuzz, shaping the same text in the same font with only `liga' on, must show that glyph.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "encoding_road.h"
#include "feature_road.h"
#include "harfbuzz_shaper.h"
#include "layout_builder.h"
#include "pl_file.h"

namespace {

using namespace layout_fixture;

constexpr std::uint16_t kF = 1, kI = 2, kL = 3, kA = 4, kB = 5, kFi = 6, kFiLiga = 7, kFF = 8,
                        kFFI = 9, kUniFB00 = 10, kAB = 11;

struct Case {
  std::string name;
  std::vector<std::string> glyphNames;  // glyphs 0 to 11
  road::Names encodingNames;            // besides f i l a b at their codes
  std::vector<Lookup> lookups;          // of `liga', in order
  std::map<int, int> glyphs;            // code: the glyph it must end with
  std::vector<std::string> texts;       // each must ligate to one code, as HarfBuzz shows it
};

const std::vector<std::string> kNames = {".notdef", "f",        "i",   "l",     "a",       "b",
                                         "fi",      "f_i.liga", "f_f", "f_f_i", "uniFB00", "a_b"};

std::vector<std::string> renamed(std::uint16_t glyph, const std::string& name) {
  std::vector<std::string> names = kNames;
  names[glyph] = name;
  return names;
}

Lookup liga(const std::vector<Ligature>& ligatures) {
  return Lookup{4, 0, {ligatureSubst(ligatures)}};
}

std::vector<Case> cases() {
  return {
      {"fi finds its own glyph; the ligature gives another, which it takes",
       kNames,
       {{0x1C, "fi"}},
       {liga({{{kF, kI}, kFiLiga}})},
       {{0x1C, kFiLiga}},
       {"fi"}},
      {"ff found through U+FB00 as uniFB00 takes f_f",
       renamed(kFF, "ff.alt"),
       {{0x1B, "ff"}},
       {liga({{{kF, kF}, kFF}})},
       {{0x1B, kFF}},
       {"ff"}},
      {"ff and ffi without glyphs of their own take f_f and f_f_i",
       renamed(kFi, "fi.alt"),
       {{0x1B, "ff"}, {0x1C, "fi"}, {0x1E, "ffi"}},
       {liga({{{kF, kF, kI}, kFFI}, {{kF, kF}, kFF}})},
       {{0x1B, kFF}, {0x1E, kFFI}, {0x1C, -1}},
       {"ff", "ffi"}},
      {"a name of components joined by _",
       renamed(kFFI, "ffi.alt"),
       {{0x1B, "uniFB00"}, {0x1E, "f_f_i"}},
       {liga({{{kF, kF, kI}, kFFI}, {{kF, kF}, kFF}})},
       {{0x1B, kFF}, {0x1E, kFFI}},
       {"ff", "ffi"}},
      {"the first ligature of the characters decides",
       kNames,
       {{0x1C, "fi"}},
       {liga({{{kF, kI}, kFi}}), liga({{{kF, kI}, kFiLiga}})},
       {{0x1C, kFi}},
       {"fi"}},
      {"a ligature whose first components an earlier lookup takes is never made",
       kNames,
       {{0x1B, "ff"}, {0x1C, "fi"}, {0x1E, "ffi"}},
       {liga({{{kF, kF}, kFF}}), liga({{{kF, kF, kI}, kFFI}, {{kF, kI}, kFi}})},
       {{0x1B, kFF}, {0x1C, kFi}, {0x1E, -1}},
       {"ff", "fi", "ffi"}},
      {"a ligature whose characters no name stands for changes no code",
       kNames,
       {{0x1C, "fi"}},
       {liga({{{kA, kB}, kAB}})},
       {{0x1C, kFi}, {'a', kA}, {'b', kB}},
       {}},
  };
}

fixture::Bytes fontOf(const Case& c) {
  fixture::FontRecipe recipe = road::glyphsFont(11);
  recipe.glyphNames = c.glyphNames;
  recipe.cmapSubtables = {fixture::unicodeFormat4(
      {{'f', kF}, {'i', kI}, {'l', kL}, {'a', kA}, {'b', kB}, {0xFB00, kUniFB00}})};
  std::vector<fixture::Table> tables = recipe.tables();
  tables.push_back(
      {"GSUB", layoutTable(oneScript({{"liga",
                                       [&] {
                                         std::vector<std::uint16_t> all;
                                         for (std::size_t i = 0; i < c.lookups.size(); ++i) {
                                           all.push_back(static_cast<std::uint16_t>(i));
                                         }
                                         return all;
                                       }()}},
                                     c.lookups),
                           kGsubExtension)});
  return fixture::buildFont(tables);
}

std::vector<std::string> linesHaving(const std::string& text, const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& line : support::lines(text)) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

// The codes TeX ends with for the codes typed one after another, by the LIG steps of the PL.
std::vector<int> codesTeXSets(const plfile::PlFile& pl, const std::string& text) {
  std::vector<int> codes;
  int code = static_cast<unsigned char>(text[0]);
  for (std::size_t i = 1; i < text.size(); ++i) {
    const int next = static_cast<unsigned char>(text[i]);
    int result = -1;
    if (pl.ligs.count(code) != 0) {
      for (const plfile::Lig& lig : pl.ligs.at(code)) {
        if (lig.right == next && lig.op == "LIG") result = lig.result;
      }
    }
    if (result < 0) {
      codes.push_back(code);
      result = next;
    }
    code = result;
  }
  codes.push_back(code);
  return codes;
}

TEST(LigatureGlyphs, CodesTakeTheGlyphsOfTheLigaturesTheirNamesStandFor) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    road::Names names = c.encodingNames;
    for (const char letter : std::string("filab")) names[letter] = std::string(1, letter);
    const auto encoding = road::readEncoding(road::encodingText(names));
    const fixture::Bytes font = fontOf(c);
    const road::FeatureConversion conversion = road::convertWithFeatures(font, *encoding, {});
    ASSERT_EQ(conversion.result, 0) << conversion.console;
    for (const auto& [code, glyph] : c.glyphs) {
      EXPECT_EQ(conversion.glyph[static_cast<std::size_t>(code)], glyph) << "code " << code;
    }
    const plfile::PlFile pl = plfile::parsePl(conversion.pl);
    ASSERT_EQ(pl.error, "");
    // The width of a code names its glyph: the metrics are the ligature's.
    for (const auto& [code, glyph] : c.glyphs) {
      if (glyph > 0) {
        EXPECT_DOUBLE_EQ(pl.chars.at(code).width, glyph / 10.0) << "code " << code;
      }
    }
    const std::string bytes(font.begin(), font.end());
    hbtest::Font hbFont(bytes);
    hbtest::Shaper shaper(hbFont.font(), "liga");
    for (const std::string& text : c.texts) {
      std::vector<hb_codepoint_t> characters(text.begin(), text.end());
      const hbtest::Shaped shaped = shaper.shape(characters);
      std::vector<int> ours;
      for (const int code : codesTeXSets(pl, text)) {
        ours.push_back(conversion.glyph[static_cast<std::size_t>(code)]);
      }
      EXPECT_EQ(ours, std::vector<int>(shaped.glyphs.begin(), shaped.glyphs.end())) << text;
    }
  }
}

// The codes that took a ligature's glyph are not among those the font lacks; under -i each is
// named, in the order a shaper tries the ligatures (f f i before f f).
TEST(LigatureGlyphs, ACodeThatTookAGlyphIsNotCountedMissing) {
  const Case c = cases()[2];
  road::Names names = c.encodingNames;
  for (const char letter : std::string("filab")) names[letter] = std::string(1, letter);
  names[0x1D] = "fl";
  const auto encoding = road::readEncoding(road::encodingText(names));
  support::Settings settings;
  settings.encoding = encoding.get();
  settings.infoLevel = 10;
  const support::Conversion conversion = support::convert(fontOf(c), settings);
  ASSERT_EQ(conversion.result, 0) << conversion.console;
  // fi and fl are missing; ff and ffi took f_f and f_f_i.
  EXPECT_NE(conversion.console.find("Reading the `GSUB' table.\n"
                                    "2 glyphs of the encoding are not in the font.\n"
                                    "Reading the `hmtx' table.\n"),
            std::string::npos)
      << conversion.console;
  EXPECT_EQ(linesHaving(conversion.pl, "is not in the font"),
            (std::vector<std::string>{
                "(COMMENT TrueType: cmap: Glyph fi of the encoding (H 1C) is not in the font)",
                "(COMMENT TrueType: cmap: Glyph fl of the encoding (H 1D) is not in the font)"}));
  EXPECT_EQ(linesHaving(conversion.pl, "takes glyph"),
            (std::vector<std::string>{"(COMMENT TrueType: GSUB: Code H 1E (ffi) takes glyph 9, the "
                                      "ligature of its characters)",
                                      "(COMMENT TrueType: GSUB: Code H 1B (ff) takes glyph 8, the "
                                      "ligature of its characters)"}));
}

}  // namespace
