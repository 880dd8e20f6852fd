// The Unicode-font road to a typeset page: orvale -m -e ec.enc, pltotf, then pdfTeX (plain and
// LaTeX) with the map lines, and TeX's DVI file through dvipdfmx; examples/unicode-road.sh runs
// it. The PDF files must give back the text with its ligatures, dashes, quotes and accented
// letters, embed the fonts, and come without font warnings; the DVI file must hold the ligature
// codes and the kerns of the PL file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "pl_file.h"
#include "support.h"
#include "tex_pages.h"

namespace {

namespace fs = std::filesystem;
using texpages::fontTrouble;
using texpages::missingThing;
using texpages::plainText;

const fs::path kSourceDir = ORVALE_SOURCE_DIR;
const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const std::string kCarlito = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";
const std::string kLatinModern = "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf";

// The text of the first line of the example pages, as pdftotext gives it back once the
// ligature characters are spelt out.
const std::string kSampleLine =
    "office affluent fjord AV To Wa Ye \u2013 \u2014 \u201Cquoted\u201D \u00E9\u00DF\u00FC\u00F8";

double plDesignSize(const std::string& pl) {
  const std::string key = "(DESIGNSIZE R ";
  const std::size_t at = pl.find(key);
  return at == std::string::npos ? 0.0 : std::stod(pl.substr(at + key.size()));
}

// The KRN amount of the pair in the program of the left code, in units of the design size.
std::optional<double> plKern(const plfile::PlFile& pl, int left, int right) {
  const auto program = pl.kerns.find(left);
  if (program == pl.kerns.end()) return std::nullopt;
  for (const plfile::Kern& kern : program->second) {
    if (kern.right == right) return kern.amount;
  }
  return std::nullopt;
}

// What dvitype shows of one DVI page: the characters set and the horizontal moves between them.
struct DviItem {
  bool isChar;
  long value;  // the character code, or the move in DVI units (scaled points from TeX)
};

std::vector<std::vector<DviItem>> dviPages(const std::string& dvitype) {
  std::vector<std::vector<DviItem>> pages;
  const std::regex setChar(R"(^\d+: set(?:char|1 )(\d+))");
  const std::regex move(R"(^\d+: (?:right|w|x)[0-4] (-?\d+) )");
  std::smatch match;
  for (const std::string& line : support::lines(dvitype)) {
    if (line.find(": beginning of page") != std::string::npos) {
      pages.emplace_back();
    } else if (!pages.empty() && std::regex_search(line, match, setChar)) {
      pages.back().push_back({true, std::stol(match[1])});
    } else if (!pages.empty() && std::regex_search(line, match, move)) {
      pages.back().push_back({false, std::stol(match[1])});
    }
  }
  return pages;
}

std::vector<long> codesOf(const std::vector<DviItem>& page) {
  std::vector<long> codes;
  for (const DviItem& item : page) {
    if (item.isChar) codes.push_back(item.value);
  }
  return codes;
}

// The sum of the moves between the first two characters of the page.
long firstMove(const std::vector<DviItem>& page) {
  long sum = 0;
  std::size_t i = 0;
  while (i < page.size() && !page[i].isChar) ++i;
  for (++i; i < page.size() && !page[i].isChar; ++i) sum += page[i].value;
  return sum;
}

// The codes of ec.enc (the T1 layout) that ligatures make.
constexpr long kQuoteDblLeft = 0x10;
constexpr long kQuoteDblRight = 0x11;
constexpr long kEnDash = 0x15;
constexpr long kEmDash = 0x16;
constexpr long kFfi = 0x1E;
constexpr long kFfl = 0x1F;

// An initex file (no format needed) with one page for each text.
std::string pagesOf(const std::string& tfm, const std::vector<std::string>& texts) {
  std::string tex = "\\catcode`\\{=1 \\catcode`\\}=2 \\tracinglostchars=1\n";
  tex += "\\font\\sample=" + tfm + " \\sample\n";
  for (const std::string& text : texts) tex += "\\shipout\\hbox{" + text + "}\n";
  return tex + "\\end\n";
}

struct DviCase {
  std::string font;
  std::string stem;
};

TEST(UnicodeRoadDvi, LigaturesOfTheLigtableAndKernsOfThePlFile) {
  REQUIRE_ALL({"pltotf", "tex", "dvitype"}, {kDejaVuSans, kCarlito, kLatinModern});
  const std::vector<DviCase> cases = {
      {kDejaVuSans, "DejaVuSans"},  // GPOS kerning, GSUB ligatures, TrueType outlines
      {kCarlito, "Carlito-Regular"},
      {kLatinModern, "lmroman10-regular"},  // PostScript outlines
  };
  struct Word {
    std::string text;
    std::vector<long> codes;  // what TeX sets for it
  };
  const std::vector<Word> words = {
      {"office", {'o', kFfi, 'c', 'e'}},
      {"affluent", {'a', kFfl, 'u', 'e', 'n', 't'}},
      {"--", {kEnDash}},
      {"---", {kEmDash}},
      {"``q''", {kQuoteDblLeft, 'q', kQuoteDblRight}},
  };
  const std::vector<std::string> pairs = {"AV", "To", "Wa", "Ye"};
  for (const DviCase& c : cases) {
    SCOPED_TRACE(c.stem);
    support::TempDir dir;
    const support::Run orvale = support::runOrvale({"-q", "-e", "ec.enc", c.font}, dir.path);
    ASSERT_EQ(orvale.status, 0) << orvale.err;
    const support::Run pltotf =
        support::runProgram("pltotf", {c.stem + ".pl", c.stem + ".tfm"}, dir.path);
    ASSERT_EQ(pltotf.status, 0) << pltotf.out << pltotf.err;

    std::vector<std::string> texts;
    for (const Word& word : words) texts.push_back(word.text);
    texts.insert(texts.end(), pairs.begin(), pairs.end());
    dir.write("pages.tex", pagesOf(c.stem, texts));
    const support::Run tex =
        support::runProgram("tex", {"-ini", "-interaction=nonstopmode", "pages.tex"}, dir.path);
    ASSERT_EQ(tex.status, 0) << tex.out << tex.err;
    EXPECT_EQ(fontTrouble(dir.read("pages.log")), std::vector<std::string>());
    const support::Run dvitype = support::runProgram("dvitype", {"pages.dvi"}, dir.path);
    ASSERT_EQ(dvitype.status, 0) << dvitype.err;
    const std::vector<std::vector<DviItem>> pages = dviPages(dvitype.out);
    ASSERT_EQ(pages.size(), texts.size()) << dvitype.out;

    for (std::size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(codesOf(pages[i]), words[i].codes) << words[i].text;
    }
    const std::string pl = dir.read(c.stem + ".pl");
    const plfile::PlFile parsed = plfile::parsePl(pl);
    ASSERT_EQ(parsed.error, "");
    const double designSize = plDesignSize(pl);
    ASSERT_GT(designSize, 0.0);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const std::string& pair = pairs[i];
      SCOPED_TRACE(pair);
      const std::vector<DviItem>& page = pages[words.size() + i];
      ASSERT_EQ(codesOf(page), (std::vector<long>{pair[0], pair[1]}));
      const std::optional<double> amount = plKern(parsed, pair[0], pair[1]);
      // Every one of these fonts kerns A-V; the test would show nothing without it.
      if (pair == "AV") {
        ASSERT_TRUE(amount.has_value() && *amount != 0.0);
      }
      const double expectedSp = amount.value_or(0.0) * designSize * 65536.0;
      EXPECT_NEAR(static_cast<double>(firstMove(page)), expectedSp, 2.0);
    }
  }
}

// examples/unicode-road.sh, run once for the tests of this group: its PDF files and the PNG in
// out/, everything it made on the way (the logs among them) in work/.
class UnicodeRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    missing_ =
        missingThing({"bash", "env", "pltotf", "pdftex", "pdflatex", "tex", "dvipdfmx", "pdftoppm",
                      "pdftotext", "pdffonts", "kpsewhich"},
                     {kDejaVuSans, kLatinModern}, {"pdftex/pdftex", "pdftex/pdflatex", "tex/tex"});
    if (missing_.empty()) road_ = new texpages::ExampleRun("unicode-road.sh");
  }
  static void TearDownTestSuite() {
    delete road_;
    road_ = nullptr;
  }
  void SetUp() override {
    REQUIRE_PRESENT(missing_);
    ASSERT_EQ(road_->run.status, 0) << road_->run.out << road_->run.err;
  }
  static std::string out(const std::string& name) { return road_->out(name); }
  static std::string work(const std::string& name) { return road_->work(name); }

  static std::string missing_;
  static texpages::ExampleRun* road_;
};

std::string UnicodeRoad::missing_;
texpages::ExampleRun* UnicodeRoad::road_ = nullptr;

TEST_F(UnicodeRoad, ScriptMakesThePdfFilesAndThePng) {
  const std::vector<std::string> made = {"unicode-dvi.pdf", "unicode-latex.pdf",
                                         "unicode-lmroman.pdf", "unicode-page.png",
                                         "unicode-sample.pdf"};
  EXPECT_EQ(road_->outNames(), made);
  EXPECT_EQ(support::readFile(out("unicode-page.png")).rfind("\x89PNG\r\n\x1a\n", 0), 0u);
  // The map lines orvale printed: stem, PostScript name, companion encoding, font file.
  EXPECT_EQ(work("fonts.map"), "DejaVuSans DejaVuSans <DejaVuSans.enc <" + kDejaVuSans + "\n");
  // PostScript outlines: << for pdfTeX, which embeds such a font whole only.
  EXPECT_EQ(work("lmroman.map"),
            "lmroman10-regular LMRoman10-Regular <lmroman10-regular.enc <<" + kLatinModern + "\n");
  EXPECT_NE(work("DejaVuSans.enc").find("/DejaVuSansEncoding ["), std::string::npos);
}

TEST_F(UnicodeRoad, PdfTextHasTheLigaturesDashesQuotesAndAccentedLetters) {
  for (const char* pdf :
       {"unicode-sample.pdf", "unicode-latex.pdf", "unicode-dvi.pdf", "unicode-lmroman.pdf"}) {
    SCOPED_TRACE(pdf);
    const support::Run text = support::runProgram("pdftotext", {out(pdf), "-"}, road_->dir.path);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(plainText(support::lines(text.out).at(0)), kSampleLine) << text.out;
  }
}

TEST_F(UnicodeRoad, PdfFilesEmbedTheFonts) {
  // pdffonts: name (subset tag + PostScript name), type, encoding, embedded, subset, unicode.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"unicode-sample.pdf", R"(\+DejaVuSans +TrueType +\S+ +yes +yes +yes )"},
      {"unicode-latex.pdf", R"(\+DejaVuSans +TrueType +\S+ +yes +yes +yes )"},
      {"unicode-dvi.pdf", R"(\+DejaVuSans +TrueType +\S+ +yes +yes +yes )"},
      {"unicode-lmroman.pdf", R"(\+LMRoman10-Regular +Type 1C +\S+ +yes +yes +yes )"},
  };
  for (const auto& [pdf, pattern] : cases) {
    SCOPED_TRACE(pdf);
    const support::Run fonts = support::runProgram("pdffonts", {out(pdf)}, road_->dir.path);
    ASSERT_EQ(fonts.status, 0) << fonts.err;
    EXPECT_TRUE(std::regex_search(fonts.out, std::regex(pattern))) << fonts.out;
    // The header, its rule and exactly one font.
    EXPECT_EQ(support::lines(fonts.out).size(), 3u) << fonts.out;
  }
}

TEST_F(UnicodeRoad, LogsAndConsoleShowNoFontWarnings) {
  for (const char* log :
       {"unicode-sample.log", "unicode-latex.log", "unicode-dvi.log", "unicode-lmroman.log"}) {
    SCOPED_TRACE(log);
    const std::string text = work(log);
    ASSERT_NE(text.find("Output written on"), std::string::npos) << text;
    EXPECT_EQ(fontTrouble(text), std::vector<std::string>());
  }
  // dvipdfmx and pdftoppm write only to the console.
  EXPECT_EQ(fontTrouble(road_->run.out + road_->run.err), std::vector<std::string>());
}

// Runs orvale with the options on the fonts in the directory, pltotf on each PL file made.
void makeTfms(const support::TempDir& dir, const std::vector<std::string>& options,
              const std::vector<std::string>& fonts, const std::vector<std::string>& stems,
              support::Run& orvale) {
  std::vector<std::string> args = options;
  args.insert(args.end(), fonts.begin(), fonts.end());
  orvale = support::runOrvale(args, dir.path);
  ASSERT_EQ(orvale.status, 0) << orvale.err;
  for (const std::string& stem : stems) {
    const support::Run pltotf =
        support::runProgram("pltotf", {stem + ".pl", stem + ".tfm"}, dir.path);
    ASSERT_EQ(pltotf.status, 0) << pltotf.out << pltotf.err;
  }
}

// A plain TeX page with a line in each font, for pdfTeX (map file fonts.map) and for DVI.
std::string pageInFonts(const std::vector<std::string>& stems, const std::string& mapping) {
  std::string tex = "\\ifx\\pdfoutput\\undefined\\else\\ifnum\\pdfoutput>0 " + mapping +
                    " \\input glyphtounicode \\pdfgentounicode=1 \\fi\\fi\n"
                    "\\nopagenumbers\\parindent=0pt\n";
  for (std::size_t i = 0; i < stems.size(); ++i) {
    const std::string name = "\\sample" + std::string(1, static_cast<char>('a' + i));
    tex += "\\font" + name + "=" + stems[i] + " " + name +
           " office affluent AV To Wa Ye -- ``q'' \\char\"E9\\char\"FF\\par\n";
  }
  return tex + "\\bye\n";
}

TEST(UnicodeRoadMap, SeveralFontsInOneMapFileThroughPdftexAndDvipdfmx) {
  REQUIRE_ALL({"pltotf", "pdftex", "dvipdfmx", "pdffonts", "pdftotext"},
              {kDejaVuSans, kDejaVuSerif, kCarlito}, {"pdftex/pdftex"});
  support::TempDir dir;
  const std::vector<std::string> stems = {"DejaVuSans", "DejaVuSerif", "Carlito-Regular"};
  support::Run orvale;
  makeTfms(dir, {"-q", "-m", "-e", "ec.enc"}, {kDejaVuSans, kDejaVuSerif, kCarlito}, stems, orvale);
  if (HasFatalFailure()) return;
  // One map line for each font, in the order of the command line, and its companion encoding.
  const std::vector<std::string> expected = {
      "DejaVuSans DejaVuSans <DejaVuSans.enc <" + kDejaVuSans,
      "DejaVuSerif DejaVuSerif <DejaVuSerif.enc <" + kDejaVuSerif,
      "Carlito-Regular Carlito <Carlito-Regular.enc <" + kCarlito,
  };
  EXPECT_EQ(support::lines(orvale.out), expected);
  dir.write("fonts.map", orvale.out);
  dir.write("fonts.tex", pageInFonts(stems, "\\pdfmapfile{+fonts.map}"));

  const support::Run pdf = support::runProgram(
      "pdftex", {"-interaction=nonstopmode", "-halt-on-error", "fonts.tex"}, dir.path);
  ASSERT_EQ(pdf.status, 0) << pdf.out << pdf.err;
  EXPECT_EQ(fontTrouble(dir.read("fonts.log")), std::vector<std::string>());
  const support::Run dvi = support::runProgram(
      "pdftex",
      {"-output-format=dvi", "-jobname=fonts-dvi", "-interaction=nonstopmode", "fonts.tex"},
      dir.path);
  ASSERT_EQ(dvi.status, 0) << dvi.out << dvi.err;
  EXPECT_EQ(fontTrouble(dir.read("fonts-dvi.log")), std::vector<std::string>());
  const support::Run dvipdfmx =
      support::runProgram("dvipdfmx", {"-f", "fonts.map", "fonts-dvi.dvi"}, dir.path);
  ASSERT_EQ(dvipdfmx.status, 0) << dvipdfmx.out << dvipdfmx.err;
  EXPECT_EQ(fontTrouble(dvipdfmx.out + dvipdfmx.err), std::vector<std::string>());

  const std::string line = "office affluent AV To Wa Ye \u2013 \u201Cq\u201D \u00E9\u00DF";
  for (const char* made : {"fonts.pdf", "fonts-dvi.pdf"}) {
    SCOPED_TRACE(made);
    const support::Run fonts = support::runProgram("pdffonts", {made}, dir.path);
    ASSERT_EQ(fonts.status, 0) << fonts.err;
    for (const char* name : {"DejaVuSans", "DejaVuSerif", "Carlito"}) {
      const std::regex embedded(std::string(R"(\+)") + name + R"( +TrueType +\S+ +yes +yes +yes )");
      EXPECT_TRUE(std::regex_search(fonts.out, embedded)) << name << " in\n" << fonts.out;
    }
    const support::Run text = support::runProgram("pdftotext", {made, "-"}, dir.path);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(plainText(text.out), plainText(line + "\n" + line + "\n" + line)) << text.out;
  }
}

// pdfTeX does not subset fonts with PostScript outlines: their map line has << before the font
// file, and pdfTeX embeds the whole font.
TEST(UnicodeRoadMap, CffFontEmbeddedWholeByPdftexThroughDoubleAngle) {
  REQUIRE_ALL({"pltotf", "pdftex", "pdffonts", "pdftotext"}, {kLatinModern}, {"pdftex/pdftex"});
  support::TempDir dir;
  const std::string stem = "lmroman10-regular";
  support::Run orvale;
  makeTfms(dir, {"-q", "-m", "-e", "ec.enc"}, {kLatinModern}, {stem}, orvale);
  if (HasFatalFailure()) return;
  const std::string line = orvale.out;
  ASSERT_NE(line.find(" <<" + kLatinModern + "\n"), std::string::npos) << line;
  dir.write("lmroman.map", line);
  dir.write("lmroman.tex", pageInFonts({stem}, "\\pdfmapfile{+lmroman.map}"));
  const support::Run pdf = support::runProgram(
      "pdftex", {"-interaction=nonstopmode", "-halt-on-error", "lmroman.tex"}, dir.path);
  ASSERT_EQ(pdf.status, 0) << pdf.out << pdf.err;
  EXPECT_EQ(fontTrouble(dir.read("lmroman.log")), std::vector<std::string>());
  const support::Run fonts = support::runProgram("pdffonts", {"lmroman.pdf"}, dir.path);
  ASSERT_EQ(fonts.status, 0) << fonts.err;
  EXPECT_TRUE(
      std::regex_search(fonts.out, std::regex(R"(LMRoman10-Regular +Type 1C +\S+ +yes +no +yes )")))
      << fonts.out;
  const support::Run text = support::runProgram("pdftotext", {"lmroman.pdf", "-"}, dir.path);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(plainText(text.out),
            plainText("office affluent AV To Wa Ye \u2013 \u201Cq\u201D \u00E9\u00DF"))
      << text.out;
}

TEST(UnicodeRoadMap, ByteRoadTfmWithTheWholeFontEmbeddedByPdftex) {
  REQUIRE_ALL({"pltotf", "pdftex", "pdffonts"}, {}, {"pdftex/pdftex"});
  support::TempDir dir;
  fs::copy_file(kSourceDir / "samples" / "Vera.ttf", dir.path / "Vera.ttf");
  // -m needs an encoding file: the byte road has no companion and no map line of its own.
  const support::Run refused = support::runOrvale({"-q", "-m", "Vera.ttf"}, dir.path);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "-m: Flag `-m' needs an encoding file (-e).\n");
  support::Run orvale;
  makeTfms(dir, {"-q", "-kr"}, {"Vera.ttf"}, {"Vera"}, orvale);
  if (HasFatalFailure()) return;
  dir.write("vera.tex", pageInFonts({"Vera"}, "\\pdfmapline{+Vera Vera <<Vera.ttf}"));
  const support::Run pdf = support::runProgram(
      "pdftex", {"-interaction=nonstopmode", "-halt-on-error", "vera.tex"}, dir.path);
  ASSERT_EQ(pdf.status, 0) << pdf.out << pdf.err;
  EXPECT_EQ(fontTrouble(dir.read("vera.log")), std::vector<std::string>());
  const support::Run fonts = support::runProgram("pdffonts", {"vera.pdf"}, dir.path);
  ASSERT_EQ(fonts.status, 0) << fonts.err;
  // << embeds the whole font: not a subset.
  EXPECT_TRUE(std::regex_search(fonts.out,
                                std::regex(R"(BitstreamVeraSans-Roman +TrueType +\S+ +yes +no )")))
      << fonts.out;
}

}  // namespace
