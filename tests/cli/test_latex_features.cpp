// -l with the features of -f: the fonts converted with smcp are the family's small capitals
// (shapes sc and scit), those with onum or lnum (and tnum) the figure families <family>-OsF,
// -LF, -TOsF and -TLF; each run adds its fonts to the .fd files and the map file of the runs
// before; the package takes the options osf, lf, tosf and tlf. On built fonts, then with EB
// Garamond through pdfLaTeX and through LaTeX and dvipdfmx.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "encoding_road.h"
#include "layout_builder.h"
#include "substitution_builder.h"
#include "support.h"
#include "tex_pages.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Glyphs: a, b and one, then their forms: a.sc b.sc one.osf one.lf one.tf.
fixture::Bytes featureFont(std::uint16_t selection, std::int16_t angle, const std::string& name) {
  fixture::FontRecipe recipe;
  recipe.names = {{0, "Copyright test"}, {1, "Test Serif"}, {6, name}};
  recipe.os2 = {3, 400, 5, selection};
  recipe.post.angleInteger = angle;
  recipe.addGlyph('a', 500, 0, 500);
  recipe.addGlyph('b', 520, 0, 700);
  recipe.addGlyph('1', 540, 0, 650);
  for (const int width : {600, 620, 640, 660, 680}) {
    recipe.glyphs.push_back({static_cast<std::uint16_t>(width), 0, 450});
  }
  recipe.glyphNames = {".notdef", "a", "b", "one", "a.sc", "b.sc", "one.osf", "one.lf", "one.tf"};
  recipe.cmapSubtables = {fixture::unicodeFormat4({{'a', 1}, {'b', 2}, {'1', 3}})};
  namespace lf = layout_fixture;
  const auto single = [](std::vector<std::pair<std::uint16_t, std::uint16_t>> map) {
    return lf::Lookup{1, 0, {lf::singleSubst2(map)}};
  };
  std::vector<fixture::Table> tables = recipe.tables();
  tables.push_back(
      {"GSUB",
       lf::layoutTable(lf::oneScript({{"smcp", {0}}, {"onum", {1}}, {"lnum", {2}}, {"tnum", {3}}},
                                     {single({{1, 4}, {2, 5}}), single({{3, 6}}), single({{3, 7}}),
                                      single({{3, 8}, {7, 8}})}),
                       lf::kGsubExtension)});
  return fixture::buildFont(tables);
}

std::string encodingText() { return road::encodingText({{'a', "a"}, {'b', "b"}, {'1', "one"}}); }

// The declarations of an .fd file: "series shape target" of each \DeclareFontShape.
Lines declarations(const std::string& fd) {
  Lines found;
  for (const std::string& line : support::lines(fd)) {
    if (line.rfind("\\DeclareFontShape{", 0) != 0) continue;
    std::vector<std::string> groups;
    for (std::size_t at = line.find('{'); at != std::string::npos; at = line.find('{', at + 1)) {
      groups.push_back(line.substr(at + 1, line.find('}', at) - at - 1));
    }
    found.push_back(groups.at(2) + " " + groups.at(3) + " " + groups.at(4));
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(LatexOptionFeatures, SmallCapitalsAndFigureFamiliesGatherRunAfterRun) {
  support::TempDir dir;
  dir.write("ec.enc", encodingText());
  dir.write("Serif-Regular.ttf", featureFont(0x0040, 0, "TestSerif"));
  dir.write("Serif-Italic.ttf", featureFont(0x0001, -12, "TestSerif-Italic"));
  for (const char* features :
       {"", "-fsmcp", "-fonum", "-fsmcp,onum", "-flnum,tnum", "-fsmcp,lnum,tnum", ""}) {
    SCOPED_TRACE(features);
    std::vector<std::string> args = {"-q", "-l", "-e", "ec.enc"};
    if (*features != '\0') args.push_back(features);
    args.insert(args.end(), {"Serif-Regular.ttf", "Serif-Italic.ttf"});
    const support::Run r = support::runOrvale(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  EXPECT_EQ(declarations(dir.read("t1testserif.fd")),
            (Lines{"m it <-> Serif-Italic-ec", "m n <-> Serif-Regular-ec",
                   "m sc <-> Serif-Regular-ec-smcp", "m scit <-> Serif-Italic-ec-smcp",
                   "m scsl <-> ssub * TestSerif/m/scit", "m sl <-> ssub * TestSerif/m/it"}));
  EXPECT_EQ(
      declarations(dir.read("t1testserif-osf.fd")),
      (Lines{"m it <-> Serif-Italic-ec-onum", "m n <-> Serif-Regular-ec-onum",
             "m sc <-> Serif-Regular-ec-smcp-onum", "m scit <-> Serif-Italic-ec-smcp-onum",
             "m scsl <-> ssub * TestSerif-OsF/m/scit", "m sl <-> ssub * TestSerif-OsF/m/it"}));
  EXPECT_EQ(
      declarations(dir.read("t1testserif-tlf.fd")),
      (Lines{"m it <-> Serif-Italic-ec-lnum-tnum", "m n <-> Serif-Regular-ec-lnum-tnum",
             "m sc <-> Serif-Regular-ec-smcp-lnum-tnum",
             "m scit <-> Serif-Italic-ec-smcp-lnum-tnum", "m scsl <-> ssub * TestSerif-TLF/m/scit",
             "m sl <-> ssub * TestSerif-TLF/m/it"}));
  EXPECT_FALSE(fs::exists(dir.path / "t1testserif-lf.fd"));
  const std::string sty = dir.read("TestSerif.sty");
  EXPECT_NE(sty.find("\\def\\orvale@family{TestSerif}\n"
                     "\\DeclareOption{osf}{\\def\\orvale@family{TestSerif-OsF}}\n"
                     "\\DeclareOption{tlf}{\\def\\orvale@family{TestSerif-TLF}}\n"),
            std::string::npos)
      << sty;
  // One map file holds the lines of all twelve fonts.
  EXPECT_EQ(support::lines(dir.read("TestSerif.map")).size(), 13u);
  // The glyphs are the features': the small capital a and the tabular lining one.
  EXPECT_NE(dir.read("Serif-Regular-ec-smcp-lnum-tnum.enc").find("/a.sc /b.sc"), std::string::npos);
  EXPECT_NE(dir.read("Serif-Regular-ec-smcp-lnum-tnum.enc").find("/one.tf"), std::string::npos);
}

// EB Garamond upright and italic, in six runs: plain, small capitals, old-style and lining
// figures with and without small capitals. A document takes the old-style figures by the
// package's option and the lining ones by their family, \textsc in each and in italic.
TEST(LatexOptionFeatures, EbGaramondSetsEveryShapeOfBothFigureFamilies) {
  const std::string folder = "/usr/share/fonts/opentype/ebgaramond/";
  REQUIRE_ALL({"pdflatex", "latex", "dvipdfmx", "pdftotext", "env"});
  if (!fs::exists(folder + "EBGaramond12-Regular.otf")) {
    if (support::inCi()) FAIL() << "EB Garamond is not installed";
    GTEST_SKIP() << "EB Garamond is not installed";
  }
  support::TempDir dir;
  for (const char* features : {"", "-fsmcp", "-fonum", "-fsmcp,onum", "-flnum", "-fsmcp,lnum"}) {
    std::vector<std::string> args = {"-q", "-l", "-o", "tree", "-e", "ec.enc"};
    if (*features != '\0') args.push_back(features);
    args.insert(args.end(),
                {folder + "EBGaramond12-Regular.otf", folder + "EBGaramond12-Italic.otf"});
    const support::Run r = support::runOrvale(args, dir.path);
    ASSERT_EQ(r.status, 0) << features << ": " << r.err;
  }
  dir.write("doc.tex",
            "\\documentclass{article}\n\\usepackage[osf]{EBGaramond}\n\\begin{document}\n"
            "Old 1234 \\textsc{Small 5678} \\textit{Italic \\textsc{Caps}}\n\n"
            "\\fontfamily{EBGaramond-LF}\\selectfont Lining 90 \\textsc{Caps 12}\n"
            "\\end{document}\n");
  const std::string home = "TEXMFHOME=" + (dir.path / "tree").string();
  const std::string typed = "Old 1234 Small 5678 Italic Caps\nLining 90 Caps 12";
  for (const bool pdf : {true, false}) {
    SCOPED_TRACE(pdf ? "pdflatex" : "latex and dvipdfmx");
    const support::Run tex = support::runProgram(
        "env", {home, pdf ? "pdflatex" : "latex", "-interaction=nonstopmode", "doc.tex"}, dir.path);
    ASSERT_EQ(tex.status, 0) << tex.out;
    std::string log;  // its lines as one, which TeX breaks at 79 characters
    for (const char c : dir.read("doc.log")) {
      if (c != '\n') log += c;
    }
    for (const char* trouble : {"Font Warning", "undefined", "Missing character"}) {
      EXPECT_EQ(log.find(trouble), std::string::npos) << trouble << "\n" << log;
    }
    if (!pdf) {
      const support::Run dvipdfmx =
          support::runProgram("env", {home, "dvipdfmx", "doc.dvi"}, dir.path);
      ASSERT_EQ(dvipdfmx.status, 0) << dvipdfmx.err;
      EXPECT_EQ(dvipdfmx.err.find("warning"), std::string::npos) << dvipdfmx.err;
    }
    const support::Run text = support::runProgram("pdftotext", {"doc.pdf", "-"}, dir.path);
    EXPECT_EQ(text.out.substr(0, typed.size()), typed);
    if (pdf) {
      // pdfTeX names every companion encoding it read: the six shapes the document asked for.
      for (const char* used :
           {"Regular-ec-onum.enc", "Regular-ec-smcp-onum.enc", "Italic-ec-onum.enc",
            "Italic-ec-smcp-onum.enc", "Regular-ec-lnum.enc", "Regular-ec-smcp-lnum.enc"}) {
        EXPECT_NE(log.find(used), std::string::npos) << used;
      }
    }
  }
}

}  // namespace
