// The encoding road on real fonts and TeX's own encodings, checked by readers that are not
// orvale's: pltotf and tftopl take the PL file to a TFM file and back, and a fontTools script
// finds each code's glyph, metrics and kerns from the font and the encoding file itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pl_file.h"
#include "support.h"
#include "tex_round_trip.h"

namespace {

using textest::fixed7;
using textest::KernPairs;
using textest::kernPairs;
using textest::LigPairs;
using textest::ligPairs;
using textest::pairText;
using textest::roundTrip;
using textest::summary;

namespace fs = std::filesystem;

const fs::path kScript = fs::path(ORVALE_SOURCE_DIR) / "tests/scripts/encoding_glyphs.py";
// The Python that has fontTools; the one on PATH may not.
const char* const kPython = "/usr/bin/python3";

struct Case {
  const char* label;  // the test's name
  const char* fontPath;
  const char* encoding;     // a bare name, found through kpsewhich
  const char* moreLigKern;  // LIGKERN lines added to a copy of the encoding, or nullptr
};

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kVera = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";

// TeX's encodings remove no kern that these fonts have and put no ligature on a kerned pair;
// these statements do, on pairs both fonts kern, and they use all eight ligature operators, the
// boundary character on both sides, and a second rule for a pair, which must not act.
const char* const kMoreLigKern =
    "% LIGKERN || = visiblespace ;\n"
    "% LIGKERN A {} V ; T {} * ; * {} Y ;\n"
    "% LIGKERN F A =: zero ; F A =: one ; P A |=: one ; L T |=:> two ; L V =:| three ;\n"
    "% LIGKERN L W =:|> four ; K O |=:| five ; R T |=:|> six ; D V |=:|>> seven ;\n"
    "% LIGKERN || A =: eight ; F || =: nine ;\n";

const Case kCases[] = {
    {"DejaVuSans_ec", kDejaVuSans, "ec.enc", nullptr},
    {"DejaVuSans_texnansx", kDejaVuSans, "texnansx.enc", nullptr},
    {"DejaVuSans_8r", kDejaVuSans, "8r.enc", nullptr},
    {"DejaVuSans_ecMoreLigKern", kDejaVuSans, "ec.enc", kMoreLigKern},
    {"Vera_ec", kVera, "ec.enc", nullptr},
    {"Vera_texnansx", kVera, "texnansx.enc", nullptr},
    {"Vera_8r", kVera, "8r.enc", nullptr},
    {"Vera_ecMoreLigKern", kVera, "ec.enc", kMoreLigKern},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

// The path kpsewhich gives for a file name, or an empty text.
std::string kpsewhich(const std::string& name) {
  if (support::findProgram("kpsewhich").empty()) return "";
  const support::Run run = support::runProgram("kpsewhich", {name}, fs::current_path());
  std::string path = run.status == 0 ? run.out : "";
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return !path.empty() && fs::exists(path) ? path : "";
}

std::string missingFontOrEncoding(const Case& c) {
  if (!fs::exists(c.fontPath)) return std::string("the font ") + c.fontPath + " is not installed";
  if (kpsewhich(c.encoding).empty()) return std::string("kpsewhich does not find ") + c.encoding;
  return "";
}

std::string missingTexTools() {
  for (const char* program : {"pltotf", "tftopl"}) {
    if (support::findProgram(program).empty()) return std::string(program) + " is not on PATH";
  }
  return "";
}

std::string missingFontTools() {
  if (!fs::exists(kPython)) return std::string(kPython) + " is not there";
  const support::Run run = support::runProgram(kPython, {"-c", "import fontTools"}, ".");
  return run.status == 0 ? "" : std::string("fontTools is not installed for ") + kPython;
}

// The encoding as orvale is given it and the file the script reads: the bare name and the path
// kpsewhich gives, or twice the path of a copy with more statements in the directory.
struct EncodingFile {
  std::string argument;
  std::string path;
};

EncodingFile encodingFile(const Case& c, const support::TempDir& dir) {
  const std::string found = kpsewhich(c.encoding);
  if (c.moreLigKern == nullptr) return {c.encoding, found};
  const std::string name = fs::path(c.encoding).stem().string() + "-more.enc";
  dir.write(name, support::readFile(found) + c.moreLigKern);
  return {(dir.path / name).string(), (dir.path / name).string()};
}

// Converts the font with the encoding in the directory; the PL file's text, or a failure.
std::string convert(const support::TempDir& dir, const std::string& encoding,
                    const std::string& font) {
  const support::Run made = support::runOrvale({"-e", encoding, font}, dir.path);
  EXPECT_EQ(made.status, 0) << made.out << made.err;
  const fs::path pl = dir.path / (fs::path(font).stem().string() + ".pl");
  EXPECT_TRUE(fs::exists(pl)) << made.out << made.err;
  return support::readFile(pl);
}

// --- what fontTools finds -----------------------------------------------------------------------

struct CodeGlyph {
  std::string name;
  int glyph = -1;  // -1: the font has none for the name
  std::string rule;
  int advance = 0;
  int yMax = 0;
  int yMin = 0;
};

struct GlyphKern {
  int left;
  int right;
  int value;
};

struct ScriptLig {
  int left;
  int right;
  std::string op;
  int result;
};

// The script's records (see tests/scripts/encoding_glyphs.py).
struct FontToolsView {
  std::string error;
  int unitsPerEm = 0;
  std::map<int, CodeGlyph> codes;  // every code whose name is not .notdef
  int boundaryChar = -1;
  std::vector<GlyphKern> kerns;
  std::vector<std::pair<std::string, std::string>> removals;
  std::vector<ScriptLig> ligs;
};

FontToolsView readScriptOutput(const std::string& out) {
  FontToolsView view;
  for (const std::string& line : support::lines(out)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "unitsPerEm") {
      in >> view.unitsPerEm;
    } else if (kind == "code") {
      int code = -1;
      CodeGlyph glyph;
      in >> code >> glyph.name >> glyph.glyph >> glyph.rule >> glyph.advance >> glyph.yMax >>
          glyph.yMin;
      view.codes[code] = glyph;
    } else if (kind == "kern") {
      GlyphKern kern{};
      in >> kern.left >> kern.right >> kern.value;
      view.kerns.push_back(kern);
    } else if (kind == "boundary") {
      in >> view.boundaryChar;
    } else if (kind == "remove") {
      std::pair<std::string, std::string> removal;
      in >> removal.first >> removal.second;
      view.removals.push_back(removal);
    } else if (kind == "lig") {
      ScriptLig lig{};
      in >> lig.left >> lig.right >> lig.op >> lig.result;
      view.ligs.push_back(lig);
    } else {
      view.error = "unknown record: " + line;
    }
    if (in.fail()) view.error = "bad record: " + line;
  }
  if (view.unitsPerEm <= 0) view.error = "no unitsPerEm";
  return view;
}

FontToolsView runScript(const std::string& font, const std::string& encodingPath) {
  const support::Run run =
      support::runProgram(kPython, {kScript.string(), font, encodingPath}, ".");
  if (run.status != 0) {
    FontToolsView failed;
    failed.error = "the script failed: " + run.err;
    return failed;
  }
  return readScriptOutput(run.out);
}

// The code pairs that kern, with their amounts in font units: every code of each glyph of the
// font's pairs, less the encoding's removals and the pairs that have a ligature.
std::map<std::pair<int, int>, int> expectedKerns(const FontToolsView& view) {
  std::map<int, std::vector<int>> codesOfGlyph;
  for (const auto& [code, glyph] : view.codes) {
    if (glyph.glyph >= 0) codesOfGlyph[glyph.glyph].push_back(code);
  }
  const auto removed = [&view](int left, int right) {
    for (const auto& [leftName, rightName] : view.removals) {
      const bool leftMatches = leftName == "*" || view.codes.at(left).name == leftName;
      const bool rightMatches = rightName == "*" || view.codes.at(right).name == rightName;
      if (leftMatches && rightMatches) return true;
    }
    return false;
  };
  const auto ligated = [&view](int left, int right) {
    for (const ScriptLig& lig : view.ligs) {
      if (lig.left == left && lig.right == right) return true;
    }
    return false;
  };
  std::map<std::pair<int, int>, int> kerns;
  for (const GlyphKern& kern : view.kerns) {
    for (const int left : codesOfGlyph[kern.left]) {
      for (const int right : codesOfGlyph[kern.right]) {
        if (!removed(left, right) && !ligated(left, right)) kerns[{left, right}] = kern.value;
      }
    }
  }
  return kerns;
}

// What the script finds for the case, and the PL file orvale makes of it.
// A copy of the font whose GDEF, GPOS and GSUB tables are hidden (their tags in the table
// directory changed), so that the kerns come from the kern table and the ligatures from the
// LIGKERN comments alone, as the script finds them; the OpenType tables are checked against
// HarfBuzz in test_opentype_road.cpp.
std::string withoutLayoutTables(const std::string& path, const support::TempDir& dir) {
  std::string bytes = support::readFile(path);
  const auto u16 = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
  };
  const int numTables = u16(4);
  for (int i = 0; i < numTables; ++i) {
    const std::size_t tag = 12 + 16 * static_cast<std::size_t>(i);
    for (const char* hidden : {"GDEF", "GPOS", "GSUB"}) {
      if (bytes.compare(tag, 4, hidden) == 0) bytes[tag] = 'X';
    }
  }
  const std::string copy = (dir.path / fs::path(path).filename()).string();
  dir.write(fs::path(path).filename().string(), bytes);
  return copy;
}

void readBoth(const Case& c, const support::TempDir& dir, FontToolsView& view, plfile::PlFile& pl) {
  const EncodingFile encoding = encodingFile(c, dir);
  view = runScript(c.fontPath, encoding.path);
  ASSERT_EQ(view.error, "");
  pl = plfile::parsePl(convert(dir, encoding.argument, withoutLayoutTables(c.fontPath, dir)));
  ASSERT_EQ(pl.error, "");
}

// --- the tests ----------------------------------------------------------------------------------

class EncodingRealFonts : public testing::TestWithParam<Case> {};

TEST_P(EncodingRealFonts, TexToolsGiveEveryCharacterKernAndLigatureBack) {
  const Case& c = GetParam();
  REQUIRE_PRESENT(missingFontOrEncoding(c));
  REQUIRE_PRESENT(missingTexTools());
  const support::TempDir dir;
  const std::string pl = convert(dir, encodingFile(c, dir).argument, c.fontPath);
  if (HasFailure()) return;
  roundTrip(dir, pl);
}

TEST_P(EncodingRealFonts, EveryCodeHasTheGlyphThatFontToolsFinds) {
  const Case& c = GetParam();
  REQUIRE_PRESENT(missingFontOrEncoding(c));
  REQUIRE_PRESENT(missingFontTools());
  const support::TempDir dir;
  FontToolsView view;
  plfile::PlFile pl;
  readBoth(c, dir, view, pl);
  if (HasFailure()) return;

  const double unitsPerEm = view.unitsPerEm;
  std::vector<std::string> problems;
  int compared = 0;
  int byName = 0;
  for (const auto& [code, glyph] : view.codes) {
    const std::string where = "code " + std::to_string(code) + " (" + glyph.name + ")";
    const auto it = pl.chars.find(code);
    if (glyph.glyph < 0) {
      if (it != pl.chars.end()) problems.push_back(where + " has a glyph the font does not have");
      continue;
    }
    if (it == pl.chars.end()) {
      problems.push_back(where + ", glyph " + std::to_string(glyph.glyph) + ", is not in the PL");
      continue;
    }
    ++compared;
    byName += glyph.rule == "post";
    const std::string width = fixed7(glyph.advance / unitsPerEm);
    const std::string height = glyph.yMax > 0 ? fixed7(glyph.yMax / unitsPerEm) : "";
    const std::string depth = glyph.yMin < 0 ? fixed7(-glyph.yMin / unitsPerEm) : "";
    const plfile::Char& ch = it->second;
    if (ch.widthText != width || ch.heightText != height || ch.depthText != depth) {
      problems.push_back(where + ", glyph " + std::to_string(glyph.glyph) + " by " + glyph.rule +
                         ": width, height, depth " + ch.widthText + " '" + ch.heightText + "' '" +
                         ch.depthText + "', expected " + width + " '" + height + "' '" + depth +
                         "'");
    }
  }
  for (const auto& [code, ch] : pl.chars) {
    if (view.codes.count(code) == 0) {
      problems.push_back("code " + std::to_string(code) + " is .notdef but has a CHARACTER");
    }
  }
  EXPECT_EQ(summary(problems), "");
  EXPECT_GT(compared, 0);
  std::cout << "[ compared ] " << compared << " codes of " << c.label << " (" << byName
            << " by post name, " << compared - byName << " through the Unicode map)\n";
  RecordProperty("codesCompared", compared);
}

TEST_P(EncodingRealFonts, KernsAreTheFontsPairsLessTheRemovalsAndLigatures) {
  const Case& c = GetParam();
  REQUIRE_PRESENT(missingFontOrEncoding(c));
  REQUIRE_PRESENT(missingFontTools());
  const support::TempDir dir;
  FontToolsView view;
  plfile::PlFile pl;
  readBoth(c, dir, view, pl);
  if (HasFailure()) return;

  std::vector<std::string> problems;
  std::map<std::pair<int, int>, std::string> written;
  for (const auto& [label, kerns] : pl.kerns) {
    for (const plfile::Kern& kern : kerns) {
      if (!written.emplace(std::pair(label, kern.right), kern.amountText).second) {
        problems.push_back("two kerns for " + pairText({label, kern.right}));
      }
    }
  }
  const std::map<std::pair<int, int>, int> expected = expectedKerns(view);
  for (const auto& [pair, value] : expected) {
    const std::string amount = fixed7(value / static_cast<double>(view.unitsPerEm));
    const auto it = written.find(pair);
    if (it == written.end()) {
      problems.push_back("no kern " + pairText(pair) + " of " + std::to_string(value));
    } else if (it->second != amount) {
      problems.push_back("kern " + pairText(pair) + " is " + it->second + ", expected " + amount);
    }
  }
  for (const auto& [pair, amount] : written) {
    if (expected.count(pair) == 0) problems.push_back("kern " + pairText(pair) + " is not wanted");
  }
  EXPECT_EQ(summary(problems), "");
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_GT(expected.size(), 0u);
}

TEST_P(EncodingRealFonts, LigaturesAreThoseOfTheLigkernComments) {
  const Case& c = GetParam();
  REQUIRE_PRESENT(missingFontOrEncoding(c));
  REQUIRE_PRESENT(missingFontTools());
  const support::TempDir dir;
  FontToolsView view;
  plfile::PlFile pl;
  readBoth(c, dir, view, pl);
  if (HasFailure()) return;

  std::vector<std::string> problems;
  const LigPairs written = ligPairs(pl, problems);
  LigPairs expected;
  for (const ScriptLig& lig : view.ligs) {
    expected[{lig.left, lig.right}] = {lig.op, lig.result};
  }
  EXPECT_EQ(summary(problems), "");
  EXPECT_EQ(written, expected);
  EXPECT_EQ(pl.boundaryChar, view.boundaryChar);
}

// The reader the checks above rest on: every code notation, shared labels, ligature and kern
// steps in one program, the boundary character and its label, comments passed over.
TEST(PlFileReader, ReadsCharactersProgramsAndTheBoundary) {
  const plfile::PlFile pl = plfile::parsePl(
      "(COMMENT a (nested) comment)\n"
      "(BOUNDARYCHAR O 40)\n"
      "(CHARACTER C A (CHARWD R 0.5) (CHARHT R 0.7) (COMMENT (KRN C V R -0.1)))\n"
      "(CHARACTER D 200 (CHARWD R 0.25) (CHARDP R 0.125))\n"
      "(LIGTABLE\n"
      "  (LABEL BOUNDARYCHAR) (LIG C A C B) (STOP)\n"
      "  (LABEL C A) (LABEL O 102) (/LIG/>> C V O 101) (KRN C V R -0.1) (STOP)\n"
      "  (LABEL D 200) (KRN C A R 0.05) (LIG/ H 20 C A) (STOP)\n"
      ")\n");
  ASSERT_EQ(pl.error, "");
  EXPECT_EQ(pl.boundaryChar, 32);
  ASSERT_EQ(pl.chars.size(), 2u);
  EXPECT_EQ(pl.chars.at('A').widthText, "0.5");
  EXPECT_EQ(pl.chars.at('A').height, 0.7);
  EXPECT_EQ(pl.chars.at('A').depthText, "");
  EXPECT_EQ(pl.chars.at(200).depth, 0.125);
  EXPECT_EQ(pl.chars.at(200).heightText, "");
  EXPECT_EQ(pl.krnCount, 2u);
  EXPECT_EQ(pl.ligCount, 3u);
  std::vector<std::string> problems;
  const LigPairs expectedLigs = {{{plfile::kBoundaryLabel, 'A'}, {"LIG", 'B'}},
                                 {{'A', 'V'}, {"/LIG/>>", 'A'}},
                                 {{'B', 'V'}, {"/LIG/>>", 'A'}},
                                 {{200, 32}, {"LIG/", 'A'}}};
  EXPECT_EQ(ligPairs(pl, problems), expectedLigs);
  const KernPairs expectedKerns = {{{'A', 'V'}, -0.1}, {{'B', 'V'}, -0.1}, {{200, 'A'}, 0.05}};
  EXPECT_EQ(kernPairs(pl, problems), expectedKerns);
  EXPECT_EQ(summary(problems), "");
}

TEST(PlFileReader, RefusesWhatItCannotRead) {
  const char* const kTexts[] = {
      "(LIGTABLE (STOP))",
      "(LIGTABLE (LABEL C A) (LIG C B) (STOP))",
      "(LIGTABLE (LABEL C A) (KRN C B R x) (STOP))",
      "(LIGTABLE (LABEL C A) (SKIP D 1) (STOP))",
      "(LIGTABLE (LABEL H 100) (KRN C B R 0.1) (STOP))",
      "(BOUNDARYCHAR C AB)",
      "(CHARACTER C A (CHARWD R))",
      "(CHARACTER C A (CHARWD R 0.5)",
  };
  for (const char* text : kTexts) {
    EXPECT_NE(plfile::parsePl(text).error, "") << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, EncodingRealFonts, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.label);
                         });

}  // namespace
