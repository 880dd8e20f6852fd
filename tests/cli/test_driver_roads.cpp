// The fonts people have, each on the road orvale's messages point to: orvale -m -e ec.enc, then
// pdfTeX where it takes the font, TeX and dvipdfmx where orvale warns of the OS/2 table, and
// both for fonts with PostScript outlines (pdfTeX embeds them whole through <<, dvipdfmx still
// subsets them). Each page is the bundled sample text, read back whole with pdftotext; pdffonts
// shows the font embedded with its Unicode map, and no log tells of trouble with fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support.h"
#include "tex_pages.h"

namespace {

namespace fs = std::filesystem;
using texpages::fontTrouble;
using texpages::plainText;

const fs::path kSourceDir = ORVALE_SOURCE_DIR;

// The text of examples/unicode-sample.tex as a PDF file gives it back.
const std::string kSampleText =
    "office affluent fjord AV To Wa Ye \u2013 \u2014 \u201Cquoted\u201D \u00E9\u00DF\u00FC\u00F8 "
    "The line above comes from the font\u2019s own tables: the ligatures ffi, ffl and fi from its "
    "GSUB table, the kerns of AV, To, Wa and Ye from its GPOS table, the dashes \u2013 and \u2014 "
    "and the quotes \u201Clike these\u201D from the LIGKERN lines of the encoding file, and the "
    "letters \u00E9, \u00DF, \u00FC and \u00F8 from its Unicode character map, through the T1 "
    "layout of ec.enc.";

struct Road {
  const char* path;
  unsigned os2Version;  // what the font's OS/2 table says (fontTools reads the same)
  bool cff;             // PostScript outlines
};

const std::vector<Road> kRoads = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 1, false},
    {"/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf", 3, false},
    {"/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 4, false},
    {"/usr/share/fonts/truetype/hack/Hack-Regular.ttf", 4, false},
    {"/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf", 4, true},
};

// Whether the pdfTeX on PATH is 1.40.24 or older, which stops at an OS/2 table above version 3.
bool pdftexRefusesNewOs2Tables(const support::TempDir& dir) {
  const support::Run version = support::runProgram("pdftex", {"--version"}, dir.path);
  std::smatch match;
  const std::string first =
      support::lines(version.out).empty() ? "" : support::lines(version.out)[0];
  if (!std::regex_search(first, match, std::regex(R"(-1\.40\.(\d+))"))) return false;
  return std::stoi(match[1]) <= 24;
}

// The sample page in the font: ragged right and without hyphens, so that any font sets it
// without a bad box and pdftotext gives its words back whole.
std::string pageOf(const std::string& stem) {
  return "\\def\\samplefont{" + stem +
         "}\\hyphenpenalty=10000 \\exhyphenpenalty=10000 \\rightskip=0pt plus 1fil\n"
         "\\input unicode-sample\n";
}

void expectPdf(const support::TempDir& dir, const std::string& pdf, const std::string& pattern) {
  SCOPED_TRACE(pdf);
  const support::Run fonts = support::runProgram("pdffonts", {pdf}, dir.path);
  ASSERT_EQ(fonts.status, 0) << fonts.err;
  EXPECT_TRUE(std::regex_search(fonts.out, std::regex(pattern))) << pattern << " in\n" << fonts.out;
  EXPECT_EQ(support::lines(fonts.out).size(), 3u) << fonts.out;  // the header, its rule, the font
  const support::Run text = support::runProgram("pdftotext", {pdf, "-"}, dir.path);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(plainText(text.out), kSampleText) << text.out;
}

TEST(DriverRoads, EachFontTakesTheRoadItsMessagesPointTo) {
  std::vector<std::string> fonts;
  for (const Road& road : kRoads) fonts.push_back(road.path);
  REQUIRE_ALL({"pltotf", "tex", "pdftex", "dvipdfmx", "pdffonts", "pdftotext"}, fonts,
              {"tex/tex", "pdftex/pdftex"});
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.path);
    support::TempDir dir;
    fs::copy_file(kSourceDir / "examples" / "unicode-sample.tex", dir.path / "unicode-sample.tex");
    const std::string stem = fs::path(road.path).stem().string();
    const support::Run orvale =
        support::runOrvale({"-q", "-m", "-e", "ec.enc", road.path}, dir.path);
    ASSERT_EQ(orvale.status, 0) << orvale.err;
    const bool warned = !road.cff && road.os2Version > 3;
    EXPECT_EQ(orvale.err,
              warned ? std::string(road.path) +
                           ": pdfTeX 1.40.24 and older stop at this font's OS/2 table (version 4); "
                           "dvipdfmx takes it, see `Unicode fonts' in the README.\n"
                     : "");
    EXPECT_NE(orvale.out.find(std::string(road.cff ? " <<" : " <") + road.path + "\n"),
              std::string::npos)
        << orvale.out;
    dir.write("fonts.map", orvale.out);
    const support::Run pltotf =
        support::runProgram("pltotf", {stem + ".pl", stem + ".tfm"}, dir.path);
    ASSERT_EQ(pltotf.status, 0) << pltotf.out << pltotf.err;
    dir.write("page.tex", pageOf(stem));
    const std::string name = R"(\+[A-Za-z0-9-]+ +)";  // a subset tag and the PostScript name

    const support::Run pdf = support::runProgram(
        "pdftex", {"-interaction=nonstopmode", "-halt-on-error", "page.tex"}, dir.path);
    if (warned) {
      // What the warning says: this pdfTeX stops and writes no PDF file.
      if (pdftexRefusesNewOs2Tables(dir)) {
        EXPECT_NE(pdf.status, 0);
        std::string log;  // TeX breaks its lines at 79 characters
        for (const std::string& line : support::lines(dir.read("page.log"))) log += line;
        EXPECT_NE(log.find("unknown version of OS/2 table (0004)"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(dir.path / "page.pdf"));
      }
    } else {
      ASSERT_EQ(pdf.status, 0) << pdf.out << pdf.err;
      EXPECT_EQ(fontTrouble(dir.read("page.log")), std::vector<std::string>());
      // pdfTeX subsets a TrueType font and embeds one with PostScript outlines whole.
      expectPdf(dir, "page.pdf",
                road.cff ? R"( +Type 1C +\S+ +yes +no +yes )"
                         : name + R"(TrueType +\S+ +yes +yes +yes )");
    }
    if (warned || road.cff) {
      const support::Run dvi = support::runProgram(
          "tex", {"-interaction=nonstopmode", "-halt-on-error", "-jobname=page-dvi", "page.tex"},
          dir.path);
      ASSERT_EQ(dvi.status, 0) << dvi.out << dvi.err;
      EXPECT_EQ(fontTrouble(dir.read("page-dvi.log")), std::vector<std::string>());
      const support::Run dvipdfmx =
          support::runProgram("dvipdfmx", {"-f", "fonts.map", "page-dvi.dvi"}, dir.path);
      ASSERT_EQ(dvipdfmx.status, 0) << dvipdfmx.out << dvipdfmx.err;
      // No glyph name without Unicode, which would cost the page its text.
      EXPECT_EQ(fontTrouble(dvipdfmx.out + dvipdfmx.err), std::vector<std::string>());
      EXPECT_EQ((dvipdfmx.out + dvipdfmx.err).find("Unicode"), std::string::npos) << dvipdfmx.err;
      expectPdf(dir, "page-dvi.pdf",
                name + (road.cff ? R"(Type 1C +\S+ +yes +yes +yes )"
                                 : R"(TrueType +\S+ +yes +yes +yes )"));
    }
  }
}

// A font with PostScript outlines whose charset names a glyph by a name that the glyph list lacks
// (FreeSerif's ß is ssharp): both drivers find its glyphs by those names only, so the companion
// keeps the name rather than uniXXXX, which would lead them to .notdef.
TEST(DriverRoads, CffGlyphsKeepTheirCharsetNames) {
  const std::string font = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
  REQUIRE_ALL({"pltotf", "tex", "dvipdfmx"}, {font}, {"tex/tex"});
  support::TempDir dir;
  fs::copy_file(kSourceDir / "examples" / "unicode-sample.tex", dir.path / "unicode-sample.tex");
  const support::Run orvale = support::runOrvale({"-q", "-m", "-e", "ec.enc", font}, dir.path);
  ASSERT_EQ(orvale.status, 0) << orvale.err;
  EXPECT_EQ(orvale.err, "");
  dir.write("fonts.map", orvale.out);
  const std::string companion = dir.read("FreeSerif.enc");
  EXPECT_NE(companion.find("/ssharp"), std::string::npos) << companion;
  EXPECT_EQ(companion.find("/uni"), std::string::npos) << companion;
  const support::Run pltotf =
      support::runProgram("pltotf", {"FreeSerif.pl", "FreeSerif.tfm"}, dir.path);
  ASSERT_EQ(pltotf.status, 0) << pltotf.out << pltotf.err;
  dir.write("page.tex", pageOf("FreeSerif"));
  const support::Run dvi = support::runProgram(
      "tex", {"-interaction=nonstopmode", "-halt-on-error", "page.tex"}, dir.path);
  ASSERT_EQ(dvi.status, 0) << dvi.out << dvi.err;
  const support::Run dvipdfmx =
      support::runProgram("dvipdfmx", {"-f", "fonts.map", "page.dvi"}, dir.path);
  ASSERT_EQ(dvipdfmx.status, 0) << dvipdfmx.err;
  EXPECT_EQ((dvipdfmx.out + dvipdfmx.err).find("missing in font"), std::string::npos)
      << dvipdfmx.err;
}

}  // namespace
