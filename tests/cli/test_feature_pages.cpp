// Pages set with small capitals and old-style figures (-fsmcp,onum): orvale -m -t, plain TeX, and
// the PDF file through pdfTeX (a font with PostScript outlines, embedded whole with <<) or
// dvipdfmx (also a TrueType font whose OS/2 table pdfTeX 1.40.24 refuses). pdftotext must give
// back the letters and digits typed, the fonts must be embedded, the logs must tell of no trouble
// with glyphs, and the PDF file must name the small capitals the companion encoding chose.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support.h"
#include "tex_pages.h"

namespace {

namespace fs = std::filesystem;

const std::string kGaramond = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
const std::string kNotoSerif = "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf";

struct Page {
  const char* label;
  std::string font;
  std::string stem;       // of the TFM file
  bool pdftex;            // else TeX and dvipdfmx
  const char* glyphName;  // a small capital that the PDF file names, or nullptr (a TrueType subset)
};

const Page kPages[] = {
    {"EBGaramond_pdfTeX", kGaramond, "EBGaramond12-Regular-smcp-onum", true, "a.sc"},
    {"EBGaramond_dvipdfmx", kGaramond, "EBGaramond12-Regular-smcp-onum", false, "a.sc"},
    {"NotoSerif_dvipdfmx", kNotoSerif, "NotoSerif-Regular-smcp-onum", false, nullptr},
};

void PrintTo(const Page& page, std::ostream* out) { *out << page.label; }

const std::string kTyped = "Small Caps 1234567890 Office";

// The programs every page needs.
const std::vector<std::string> kPrograms = {"pltotf",   "pdftex",    "tex",
                                            "dvipdfmx", "pdftotext", "pdffonts"};

// The lines of a log or console text that tell of trouble with fonts or glyphs.
std::vector<std::string> glyphTrouble(const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& line : support::lines(text)) {
    for (const char* bad : {"arning", "not found", "Missing character", "rror", "o Unicode"}) {
      if (line.find(bad) != std::string::npos) {
        found.push_back(line);
        break;
      }
    }
  }
  return found;
}

std::string oneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    if (c == '\n' || c == '\f') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

class FeaturePages : public testing::TestWithParam<Page> {};

TEST_P(FeaturePages, TextReadsBackAsTyped) {
  const Page& page = GetParam();
  REQUIRE_ALL(kPrograms, {page.font});
  support::TempDir dir;
  const support::Run made =
      support::runOrvale({"-q", "-m", "-t", "-e", "ec.enc", "-fsmcp,onum", page.font}, dir.path);
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_TRUE(fs::exists(dir.path / (page.stem + ".tfm")));
  std::string map = made.out;
  // pdfTeX embeds a font with PostScript outlines whole only: "<<" before the font file.
  const std::string file = " <" + page.font;
  if (page.pdftex && map.find(" <<" + page.font) == std::string::npos) {
    map.replace(map.find(file), file.size(), " <<" + page.font);
  }
  dir.write("fonts.map", map);
  std::string tex = "\\font\\sample=" + page.stem + " at 12pt \\sample " + kTyped + "\n";
  tex += "\\nopagenumbers\\bye\n";
  support::Run run;
  if (page.pdftex) {
    tex =
        "\\pdfcompresslevel=0 \\pdfobjcompresslevel=0 \\pdfmapfile{fonts.map}\n"
        "\\input glyphtounicode \\pdfgentounicode=1\n" +
        tex;
    dir.write("page.tex", tex);
    run = support::runProgram("pdftex", {"-interaction=nonstopmode", "page.tex"}, dir.path);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
  } else {
    dir.write("page.tex", tex);
    run = support::runProgram("tex", {"-interaction=nonstopmode", "page.tex"}, dir.path);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    run = support::runProgram("dvipdfmx", {"-z", "0", "-f", "fonts.map", "page.dvi"}, dir.path);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(glyphTrouble(run.out + run.err), std::vector<std::string>());
  }
  EXPECT_EQ(glyphTrouble(dir.read("page.log")), std::vector<std::string>());

  const support::Run text = support::runProgram("pdftotext", {"page.pdf", "-"}, dir.path);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(oneLine(text.out), kTyped);
  const support::Run fonts = support::runProgram("pdffonts", {"page.pdf"}, dir.path);
  const std::vector<std::string> lines = support::lines(fonts.out);
  ASSERT_EQ(lines.size(), 3u) << fonts.out;  // the header, its rule, the one font
  EXPECT_NE(lines[2].find(" yes "), std::string::npos) << fonts.out;  // embedded
  if (page.glyphName != nullptr) {
    EXPECT_NE(dir.read("page.pdf").find(page.glyphName), std::string::npos);
  }
}

// Carlito has no glyph names (post 3.0) and an OS/2 table of version 3: pdfTeX finds its small
// capitals and figures by their numbers (index<N>) and gives the text back; dvipdfmx cannot place
// them, as orvale's warning says.
TEST(FeaturePagesWithoutGlyphNames, PdfTexPlacesTheGlyphsByNumberAndDvipdfmxCannot) {
  const std::string carlito = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";
  REQUIRE_ALL(kPrograms, {carlito});
  support::TempDir dir;
  const support::Run made =
      support::runOrvale({"-q", "-m", "-t", "-e", "ec.enc", "-fc2sc,onum", carlito}, dir.path);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.err.find(carlito + ": 10 glyphs chosen by OpenType features or ligatures have no "
                                    "name in the font: the companion encoding calls them index<N> "
                                    "(the glyph number), which pdfTeX finds; dvipdfmx cannot place "
                                    "these glyphs.\n"),
            std::string::npos)
      << made.err;
  dir.write("fonts.map", made.out);
  const std::string typed = "SMALL Caps 1234567890";
  const std::string body = "\\font\\sample=Carlito-Regular-c2sc-onum at 12pt \\sample " + typed +
                           "\n\\nopagenumbers\\bye\n";
  dir.write("pdftex.tex",
            "\\pdfmapfile{fonts.map}\\input glyphtounicode \\pdfgentounicode=1\n" + body);
  const support::Run pdftex =
      support::runProgram("pdftex", {"-interaction=nonstopmode", "pdftex.tex"}, dir.path);
  ASSERT_EQ(pdftex.status, 0) << pdftex.out;
  EXPECT_EQ(glyphTrouble(dir.read("pdftex.log")), std::vector<std::string>());
  const support::Run text = support::runProgram("pdftotext", {"pdftex.pdf", "-"}, dir.path);
  EXPECT_EQ(oneLine(text.out), typed);

  dir.write("dvi.tex", body);
  ASSERT_EQ(support::runProgram("tex", {"-interaction=nonstopmode", "dvi.tex"}, dir.path).status,
            0);
  const support::Run dvipdfmx =
      support::runProgram("dvipdfmx", {"-f", "fonts.map", "dvi.dvi"}, dir.path);
  EXPECT_NE((dvipdfmx.out + dvipdfmx.err).find("dvipdfmx:warning: Glyph \"index"),
            std::string::npos)
      << dvipdfmx.out << dvipdfmx.err;
}

INSTANTIATE_TEST_SUITE_P(Drivers, FeaturePages, testing::ValuesIn(kPages),
                         [](const testing::TestParamInfo<Page>& param) {
                           return std::string(param.param.label);
                         });

}  // namespace
