// The road from the bundled sample font to a typeset page: orvale, pltotf, TeX, dvitype and
// dvipdfmx. The kerns TeX puts into the DVI file must be the PL amounts times the design size.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"
#include "tex_pages.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = ORVALE_SOURCE_DIR;

// The KRN amount of the pair in a PL file, in units of the design size; none without a KRN.
std::optional<double> plKern(const std::string& pl, char left, char right) {
  const std::string leftLabel = std::string("  (LABEL C ") + left + ")";
  const std::string krn = std::string("  (KRN C ") + right + " R ";
  bool inLeftGroup = false;
  bool afterKrn = false;
  for (const std::string& line : support::lines(pl)) {
    if (line.rfind("  (LABEL ", 0) == 0) {
      if (afterKrn) inLeftGroup = false;  // labels after kerns start a new group
      afterKrn = false;
      if (line == leftLabel) inLeftGroup = true;
    } else if (line.rfind("  (KRN ", 0) == 0) {
      afterKrn = true;
      if (inLeftGroup && line.rfind(krn, 0) == 0) return std::stod(line.substr(krn.size()));
    } else if (line.rfind("  (STOP)", 0) == 0) {
      inLeftGroup = false;
      afterKrn = false;
    }
  }
  return std::nullopt;
}

double plDesignSize(const std::string& pl) {
  const std::string key = "(DESIGNSIZE R ";
  const std::size_t at = pl.find(key);
  return at == std::string::npos ? 0.0 : std::stod(pl.substr(at + key.size()));
}

// What dvitype shows of one DVI page: the characters set and the horizontal moves between them.
struct DviItem {
  bool isChar;
  long value;  // the character code, or the move in DVI units
};
struct DviFile {
  double spPerUnit = 0.0;
  std::vector<std::vector<DviItem>> pages;
};

DviFile readDvitype(const std::string& text) {
  DviFile dvi;
  double numerator = 0.0;
  double denominator = 1.0;
  double magnification = 1000.0;
  const std::regex units(R"(numerator/denominator=(\d+)/(\d+))");
  const std::regex mag(R"(^magnification=(\d+);)");
  const std::regex setChar(R"(^\d+: setchar(\d+) )");
  const std::regex move(R"(^\d+: (right|w|x)[0-4] (-?\d+) )");
  std::smatch match;
  for (const std::string& line : support::lines(text)) {
    if (std::regex_search(line, match, units)) {
      numerator = std::stod(match[1]);
      denominator = std::stod(match[2]);
    } else if (std::regex_search(line, match, mag)) {
      magnification = std::stod(match[1]);
    } else if (line.find(": beginning of page") != std::string::npos) {
      dvi.pages.emplace_back();
    } else if (!dvi.pages.empty() && std::regex_search(line, match, setChar)) {
      dvi.pages.back().push_back({true, std::stol(match[1])});
    } else if (!dvi.pages.empty() && std::regex_search(line, match, move)) {
      dvi.pages.back().push_back({false, std::stol(match[2])});
    }
  }
  // A DVI unit is num/den times 1e-7 metres, scaled by mag/1000; a point is 0.0254/72.27 metres.
  const double metresPerUnit = numerator / denominator * 1e-7 * magnification / 1000.0;
  dvi.spPerUnit = metresPerUnit / (0.0254 / 72.27) * 65536.0;
  return dvi;
}

// The sum of the moves between the first left character that is followed, after moves only, by
// the right character; none when no such place exists on the page.
std::optional<long> moveBetween(const std::vector<DviItem>& page, char left, char right) {
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (!page[i].isChar || page[i].value != left) continue;
    long sum = 0;
    std::size_t j = i + 1;
    for (; j < page.size() && !page[j].isChar; ++j) sum += page[j].value;
    if (j < page.size() && page[j].value == right) return sum;
  }
  return std::nullopt;
}

// An initex file (no format needed): one page with each pair, then one with the pair broken by
// \relax, which stops TeX from kerning it.
std::string pairPages(const std::vector<std::string>& pairs) {
  std::string tex = "\\catcode`\\{=1 \\catcode`\\}=2\n\\font\\vera=Vera \\vera\n";
  for (const std::string& pair : pairs) {
    tex += "\\shipout\\hbox{" + pair + "}\n";
    tex += "\\shipout\\hbox{" + pair.substr(0, 1) + "\\relax " + pair.substr(1) + "}\n";
  }
  return tex + "\\end\n";
}

// Runs orvale with the options on the bundled font in the directory and makes Vera.tfm.
void makeTfm(const support::TempDir& dir, const std::vector<std::string>& options) {
  fs::copy_file(kSourceDir / "samples" / "Vera.ttf", dir.path / "Vera.ttf");
  std::vector<std::string> args = {"-q"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("Vera.ttf");
  const support::Run orvale = support::runOrvale(args, dir.path);
  ASSERT_EQ(orvale.status, 0) << orvale.err;
  const support::Run pltotf = support::runProgram("pltotf", {"Vera.pl", "Vera.tfm"}, dir.path);
  ASSERT_EQ(pltotf.status, 0) << pltotf.out << pltotf.err;
}

void runInitex(const support::TempDir& dir, const std::vector<std::string>& pairs) {
  dir.write("road.tex", pairPages(pairs));
  const support::Run tex =
      support::runProgram("tex", {"-ini", "-interaction=nonstopmode", "road.tex"}, dir.path);
  ASSERT_EQ(tex.status, 0) << tex.out << tex.err;
  ASSERT_TRUE(fs::exists(dir.path / "road.dvi")) << tex.out;
}

struct Pair {
  std::string letters;
  bool kerned;  // whether the PL file has a KRN for it in this mode
};
struct RoadCase {
  std::string name;
  std::vector<std::string> options;
  std::vector<Pair> pairs;
};

TEST(TexRoad, DviCarriesThePlKernTimesTheDesignSize) {
  REQUIRE_ALL({"pltotf", "tex", "dvitype"});
  // The sorted mode keeps Vera's 256 strongest entries, among which T-o is and A-V is not.
  const std::vector<RoadCase> cases = {
      {"streamed", {"-kr"}, {{"AV", true}, {"Wa", true}, {"To", true}, {"Ye", true}}},
      {"sorted", {}, {{"AV", false}, {"To", true}, {"Ye", true}}},
      {"streamed at 12 points", {"-kr", "-s12000"}, {{"AV", true}, {"LT", true}}},
  };
  for (const RoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    makeTfm(dir, c.options);
    if (HasFatalFailure()) return;
    std::vector<std::string> letters;
    for (const Pair& pair : c.pairs) letters.push_back(pair.letters);
    runInitex(dir, letters);
    if (HasFatalFailure()) return;

    const std::string pl = dir.read("Vera.pl");
    const double designSize = plDesignSize(pl);
    ASSERT_GT(designSize, 0.0);
    const support::Run dvitype = support::runProgram("dvitype", {"road.dvi"}, dir.path);
    ASSERT_EQ(dvitype.status, 0) << dvitype.err;
    const DviFile dvi = readDvitype(dvitype.out);
    ASSERT_EQ(dvi.pages.size(), 2 * c.pairs.size()) << dvitype.out;
    EXPECT_NEAR(dvi.spPerUnit, 1.0, 1e-9);  // TeX writes its DVI files in scaled points

    for (std::size_t i = 0; i < c.pairs.size(); ++i) {
      const char left = c.pairs[i].letters[0];
      const char right = c.pairs[i].letters[1];
      SCOPED_TRACE(c.pairs[i].letters);
      const std::optional<double> amount = plKern(pl, left, right);
      ASSERT_EQ(amount.has_value(), c.pairs[i].kerned);
      const double expectedSp = amount.value_or(0.0) * designSize * 65536.0;

      const std::optional<long> kern = moveBetween(dvi.pages[2 * i], left, right);
      ASSERT_TRUE(kern.has_value()) << dvitype.out;
      EXPECT_NEAR(static_cast<double>(*kern) * dvi.spPerUnit, expectedSp, 2.0);
      const std::optional<long> broken = moveBetween(dvi.pages[2 * i + 1], left, right);
      ASSERT_TRUE(broken.has_value()) << dvitype.out;
      EXPECT_EQ(*broken, 0);
    }
  }
}

TEST(TexRoad, DvipdfmxEmbedsTheTrueTypeFontWithoutWarnings) {
  REQUIRE_ALL({"pltotf", "tex", "dvipdfmx", "pdffonts"});
  support::TempDir dir;
  makeTfm(dir, {"-kr"});
  if (HasFatalFailure()) return;
  runInitex(dir, {"AV", "To"});
  if (HasFatalFailure()) return;
  fs::copy_file(kSourceDir / "examples" / "vera.map", dir.path / "vera.map");

  const support::Run pdf =
      support::runProgram("dvipdfmx", {"-f", "vera.map", "-o", "road.pdf", "road.dvi"}, dir.path);
  ASSERT_EQ(pdf.status, 0) << pdf.out << pdf.err;
  EXPECT_EQ(texpages::lowerCase(pdf.out + pdf.err).find("warning"), std::string::npos) << pdf.err;
  EXPECT_EQ(dir.read("road.pdf").rfind("%PDF-", 0), 0u);

  // pdffonts: name, type, encoding, and "yes" for embedded, subset, no for unicode.
  const support::Run fonts = support::runProgram("pdffonts", {"road.pdf"}, dir.path);
  ASSERT_EQ(fonts.status, 0) << fonts.err;
  const std::regex vera(R"(\+BitstreamVeraSans-Roman +TrueType +\S+ +yes )");
  EXPECT_TRUE(std::regex_search(fonts.out, vera)) << fonts.out;
}

TEST(TexRoad, ExampleScriptSetsTheSamplePage) {
  // The example is plain TeX, so it needs the plain format besides the programs.
  REQUIRE_ALL({"bash", "pltotf", "tex", "dvipdfmx", "pdftoppm", "kpsewhich"}, {}, {"tex/tex"});
  support::TempDir out;
  const support::Run road =
      support::runProgram("env",
                          {"ORVALE=" + support::orvaleBinary(), "bash",
                           (kSourceDir / "examples" / "road.sh").string(), out.path.string()},
                          out.path);
  ASSERT_EQ(road.status, 0) << road.out << road.err;
  const std::string console = texpages::lowerCase(road.out + road.err);
  for (const char* bad : {"warning", "overfull", "underfull"}) {
    EXPECT_EQ(console.find(bad), std::string::npos) << bad << " in:\n" << road.out << road.err;
  }
  EXPECT_NE(road.out.find("Output written on sample.dvi (1 page"), std::string::npos) << road.out;
  const std::vector<std::string> made = {"page.png", "sample.pdf"};
  EXPECT_EQ(out.listing(), made);
  EXPECT_EQ(out.read("page.png").rfind("\x89PNG\r\n\x1a\n", 0), 0u);
  EXPECT_EQ(out.read("sample.pdf").rfind("%PDF-", 0), 0u);
}

}  // namespace
