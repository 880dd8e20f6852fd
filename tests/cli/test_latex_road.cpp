// The LaTeX road of examples/latex-road.sh: Roboto in four shapes (TrueType fonts whose OS/2
// tables are of version 4) through orvale -m -e ec.enc, pltotf, a font definition file, latex
// and dvipdfmx. The PDF file must embed the four fonts and give back the text of each shape, and
// no log may tell of trouble with fonts.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support.h"
#include "tex_pages.h"

namespace {

using texpages::fontTrouble;
using texpages::plainText;

const std::string kRoboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF";
const std::vector<std::string> kShapes = {"Roboto-Regular", "Roboto-Italic", "Roboto-Bold",
                                          "Roboto-BoldItalic"};

// The line of each shape, once the ligature characters are spelt out (Roboto has fi and fl but
// no ffi or ffl, so TeX sets f and fi, f and fl).
const std::string kSampleLine =
    "office affluent fjord AV To Wa Ye \u2013 \u2014 \u201Cquoted\u201D \u00E9\u00DF\u00FC\u00F8";

class LatexRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<std::string> fonts;
    for (const std::string& shape : kShapes) fonts.push_back(kRoboto + "/" + shape + ".ttf");
    missing_ = texpages::missingThing(
        {"bash", "env", "pltotf", "latex", "dvipdfmx", "pdftoppm", "pdftotext", "pdffonts"}, fonts,
        {"pdftex/latex"});
    if (missing_.empty()) road_ = new texpages::ExampleRun("latex-road.sh");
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

std::string LatexRoad::missing_;
texpages::ExampleRun* LatexRoad::road_ = nullptr;

TEST_F(LatexRoad, ScriptMakesThePdfFileAndThePngFromFourMapLines) {
  EXPECT_EQ(road_->outNames(), (std::vector<std::string>{"latex-page.png", "latex-sample.pdf"}));
  EXPECT_EQ(support::readFile(out("latex-page.png")).rfind("\x89PNG\r\n\x1a\n", 0), 0u);
  std::vector<std::string> lines;
  for (const std::string& shape : kShapes) {
    lines.push_back(shape + " " + shape + " <" + shape + ".enc <" + kRoboto + "/" + shape + ".ttf");
  }
  EXPECT_EQ(support::lines(work("fonts.map")), lines);
  EXPECT_NE(
      work("t1roboto.fd").find("\\DeclareFontShape{T1}{roboto}{b}{it}{<-> Roboto-BoldItalic}"),
      std::string::npos);
}

TEST_F(LatexRoad, PdfFileEmbedsTheFourFontsAndGivesBackTheirText) {
  const support::Run fonts =
      support::runProgram("pdffonts", {out("latex-sample.pdf")}, road_->dir.path);
  ASSERT_EQ(fonts.status, 0) << fonts.err;
  for (const std::string& shape : kShapes) {
    const std::regex embedded(R"(\+)" + shape + R"( +TrueType +\S+ +yes +yes +yes )");
    EXPECT_TRUE(std::regex_search(fonts.out, embedded)) << shape << " in\n" << fonts.out;
  }
  EXPECT_EQ(support::lines(fonts.out).size(), 2 + kShapes.size()) << fonts.out;

  const support::Run text =
      support::runProgram("pdftotext", {out("latex-sample.pdf"), "-"}, road_->dir.path);
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<std::string> lines = support::lines(text.out);
  ASSERT_GE(lines.size(), kShapes.size()) << text.out;
  for (std::size_t i = 0; i < kShapes.size(); ++i) {
    EXPECT_EQ(plainText(lines[i]), kSampleLine) << kShapes[i];
  }
}

TEST_F(LatexRoad, LogAndConsoleShowNoFontWarnings) {
  const std::string log = work("latex-sample.log");
  ASSERT_NE(log.find("Output written on latex-sample.dvi"), std::string::npos) << log;
  EXPECT_EQ(fontTrouble(log), std::vector<std::string>());
  // dvipdfmx and pdftoppm write only to the console.
  EXPECT_EQ(fontTrouble(road_->run.out + road_->run.err), std::vector<std::string>());
}

}  // namespace
