// Inter and Inter Display (Debian's fonts-inter-variable) through the program with ec.enc: at
// three named instances and one -x location every code's width, height and depth equal those of
// fontTools' instancer read by fontTools, and every kern between two codes is HarfBuzz's
// positioning of the pair with the same variations; the static font written for an instance has
// the instancer's outlines; two instances of one family set on a page through dvipdfmx are both
// embedded and give their text back.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "instance_checks.h"
#include "pl_file.h"
#include "support.h"
#include "variation_oracle.h"

namespace {

namespace fs = std::filesystem;

const fs::path kInterFolder = "/usr/share/fonts/truetype/inter-vf";

// What a test needs and lacks: the font, kpsewhich's ec.enc, fontTools; empty when nothing.
std::string missingFor(const fs::path& font, std::string& encoding) {
  if (!fs::exists(font)) return font.string() + " is not installed (fonts-inter-variable)";
  if (support::findProgram("kpsewhich").empty()) return "kpsewhich is not on PATH";
  encoding = support::runProgram("kpsewhich", {"ec.enc"}, fs::current_path()).out;
  while (!encoding.empty() && encoding.back() == '\n') encoding.pop_back();
  if (encoding.empty()) return "kpsewhich does not find ec.enc";
  if (!varcheck::fontToolsPresent()) return "fontTools is not installed for /usr/bin/python3";
  return "";
}

struct Checked {
  const char* label;  // the instance's part of the file names
  const char* location;
};
// Three named instances (made by default) and the -x location.
const Checked kNamed[] = {{"Thin", "wght=100,slnt=0"},
                          {"SemiBoldItalic", "wght=600,slnt=-10"},
                          {"Black", "wght=900,slnt=0"}};
const Checked kLocated = {"wght537slnt-4", "wght=537,slnt=-4"};

class InterRoad : public testing::TestWithParam<const char*> {};

TEST_P(InterRoad, CodesAndKernsAtThreeNamedInstancesAndALocation) {
  const fs::path font = kInterFolder / GetParam();
  std::string encoding;
  REQUIRE_PRESENT(missingFor(font, encoding));
  support::TempDir dir;
  const support::Run named = support::runOrvale({"-q", "-e", "ec.enc", font.string()}, dir.path);
  ASSERT_EQ(named.status, 0) << named.err;
  const support::Run located =
      support::runOrvale({"-q", "-e", "ec.enc", "-xwght=537,slnt=-4", font.string()}, dir.path);
  ASSERT_EQ(located.status, 0) << located.err;
  EXPECT_EQ(dir.listing().size(), 19u);  // the 18 named instances and the location

  const std::string stem = font.stem().string();
  const fixture::Bytes bytes = [&] {
    const std::string text = support::readFile(font);
    return fixture::Bytes(text.begin(), text.end());
  }();
  std::vector<Checked> checked(std::begin(kNamed), std::end(kNamed));
  checked.push_back(kLocated);
  for (const Checked& c : checked) {
    SCOPED_TRACE(c.location);
    const plfile::PlFile pl = plfile::parsePl(dir.read(stem + "-" + c.label + ".pl"));
    ASSERT_EQ(pl.error, "");
    const instcheck::FontToolsCodes expected =
        instcheck::fontToolsCodes(font, encoding, c.location);
    ASSERT_EQ(expected.error, "");
    int compared = 0;
    const std::vector<std::string> problems =
        instcheck::characterDifferences(pl, expected, compared);
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
    EXPECT_GT(compared, 200);

    const varcheck::HarfBuzzFont harfBuzz(bytes, c.location);
    const instcheck::KernAgreement kerns =
        instcheck::kernsAgainstHarfBuzz(pl, harfBuzz.font(), font, encoding);
    EXPECT_EQ(kerns.agreeing, kerns.compared) << testing::PrintToString(kerns.problems);
    EXPECT_GT(kerns.kerned, 1000);
    EXPECT_LT(kerns.notComparable, kerns.compared / 100);
    std::printf(
        "[ oracles ] %s %s: %d of %zu codes as the instancer gives them; %d of %d code pairs "
        "kerned as HarfBuzz kerns them (%d kerned, %d not comparable)\n",
        GetParam(), c.location, compared - static_cast<int>(problems.size()), expected.codes.size(),
        kerns.agreeing, kerns.compared, kerns.kerned, kerns.notComparable);
  }
}

// With -m, the static fonts of a named instance and of the -x location: the instancer's outlines
// point for point, its advances and table values.
TEST_P(InterRoad, StaticFontsHaveTheInstancersOutlines) {
  const fs::path font = kInterFolder / GetParam();
  std::string encoding;
  REQUIRE_PRESENT(missingFor(font, encoding));
  support::TempDir dir;
  const std::string stem = font.stem().string();
  const support::Run located = support::runOrvale(
      {"-q", "-m", "-e", "ec.enc", "-xwght=537,slnt=-4", font.string()}, dir.path);
  ASSERT_EQ(located.status, 0) << located.err;
  const std::string instance = stem + "-" + kLocated.label;
  // The instance's PostScript name: the font's own up to its hyphen, and the label.
  const std::string family = stem.substr(0, stem.find('.'));
  EXPECT_EQ(located.out, instance + " " + family + "-" + kLocated.label + " <" + instance +
                             ".enc <" + instance + ".ttf\n");
  const support::Run named =
      support::runOrvale({"-q", "-m", "-e", "ec.enc", font.string()}, dir.path);
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(support::lines(named.out).size(), 18u);
  for (const Checked& c : {kNamed[1], kLocated}) {
    SCOPED_TRACE(c.location);
    const fs::path written = dir.path / (stem + "-" + c.label + ".ttf");
    const varcheck::InstancerResult instancer = varcheck::runInstancer(font, c.location, written);
    ASSERT_EQ(instancer.status, 0) << instancer.error;
    EXPECT_GT(instancer.outlinesCompared, 2500);
    EXPECT_EQ(instancer.outlinesDifferent, 0);
    for (const std::string& line : instancer.differs) ADD_FAILURE() << line;
    for (const auto& [name, theirs, ours] : instancer.fields) EXPECT_EQ(ours, theirs) << name;
    std::printf("[ instancer ] %s %s: the static font's %d outlines are the instancer's\n",
                GetParam(), c.location, instancer.outlinesCompared - instancer.outlinesDifferent);
  }
}

INSTANTIATE_TEST_SUITE_P(Inter, InterRoad, testing::Values("Inter.var.ttf", "InterDisplay.var.ttf"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return fs::path(param.param).stem().stem().string();
                         });

// Two instances of Inter (the font copied as Inter.ttf, so that TeX takes the names) on one page
// through TeX and dvipdfmx; pdfTeX 1.40.24 stops at Inter's OS/2 table of version 4.
TEST(InterPage, TwoInstancesOfOneFamilyThroughDvipdfmx) {
  const fs::path font = kInterFolder / "Inter.var.ttf";
  std::string encoding;
  REQUIRE_PRESENT(missingFor(font, encoding));
  for (const char* program : {"tex", "dvipdfmx", "pdffonts", "pdftotext"}) {
    REQUIRE_PRESENT(support::findProgram(program).empty() ? std::string(program) + " is not on PATH"
                                                          : "");
  }
  support::TempDir dir;
  fs::copy_file(font, dir.path / "Inter.ttf");
  const support::Run made =
      support::runOrvale({"-q", "-m", "-t", "-e", "ec.enc", "Inter.ttf"}, dir.path);
  ASSERT_EQ(made.status, 0) << made.err;
  dir.write("fonts.map", made.out);
  dir.write("page.tex",
            "\\nopagenumbers\\font\\regular=Inter-Regular at 10pt "
            "\\font\\bold=Inter-Bold at 10pt\n"
            "\\regular Variable AV To Wa\\par\n\\bold Variable AV To Wa\\par\n\\bye\n");
  const support::Run tex =
      support::runProgram("tex", {"-interaction=nonstopmode", "page.tex"}, dir.path);
  ASSERT_EQ(tex.status, 0) << tex.out << tex.err;
  const support::Run pdf =
      support::runProgram("dvipdfmx", {"-f", "fonts.map", "page.dvi"}, dir.path);
  ASSERT_EQ(pdf.status, 0) << pdf.out << pdf.err;
  EXPECT_EQ(pdf.err.find("arning"), std::string::npos) << pdf.err;
  const support::Run fonts = support::runProgram("pdffonts", {"page.pdf"}, dir.path);
  ASSERT_EQ(fonts.status, 0) << fonts.err;
  // dvipdfmx names each font by its name table, which the static fonts keep: two fonts, each
  // a subset of its own.
  const std::regex embedded(R"(([A-Z]{6})\+Inter +TrueType +\S+ +yes +yes +yes )");
  std::vector<std::string> subsets;
  for (std::sregex_iterator at(fonts.out.begin(), fonts.out.end(), embedded), end; at != end;
       ++at) {
    subsets.push_back((*at)[1]);
  }
  ASSERT_EQ(subsets.size(), 2u) << fonts.out;
  EXPECT_NE(subsets[0], subsets[1]);
  const support::Run text = support::runProgram("pdftotext", {"page.pdf", "-"}, dir.path);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(support::lines(text.out.substr(0, text.out.find('\f'))),
            (std::vector<std::string>{"Variable AV To Wa", "Variable AV To Wa", ""}));
}

}  // namespace
