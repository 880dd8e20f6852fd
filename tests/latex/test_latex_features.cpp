// The LaTeX names of fonts converted with OpenType features: the series of a name, the
// small-capital shapes and their substitutions, the figure families; the fonts an .fd file
// declares, read back; the package's options of the figure families.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "latex/fd_reader.h"
#include "latex/latex_files.h"
#include "latex/nfss.h"
#include "latex_fixtures.h"

namespace {

using latextest::member;
using latextest::written;
using orvale::FamilyMember;

TEST(LatexFeatures, SeriesFromTheirNames) {
  int found = 0;
  for (int weight = 1; weight <= 9; ++weight) {
    for (int width = 1; width <= 9; ++width) {
      const orvale::Series named = orvale::seriesNamed(weight, width);
      orvale::Series read{};
      ASSERT_TRUE(orvale::seriesFromName(named.name, read)) << named.name;
      EXPECT_EQ(read.weight, weight) << named.name;
      EXPECT_EQ(read.width, width) << named.name;
      ++found;
    }
  }
  EXPECT_EQ(found, 81);
  orvale::Series none{};
  for (const char* name : {"", "xb", "mb5", "n"}) EXPECT_FALSE(orvale::seriesFromName(name, none));
}

TEST(LatexFeatures, SmallCapitalShapesAndFigureFamilies) {
  EXPECT_STREQ(orvale::smallCapsShape("n"), "sc");
  EXPECT_STREQ(orvale::smallCapsShape("it"), "scit");
  EXPECT_STREQ(orvale::smallCapsShape("sl"), "scsl");
  struct Case {
    orvale::Figures figures;
    const char* suffix;
  };
  const std::vector<Case> cases = {
      {{false, false, false}, ""},    {{true, false, false}, "-OsF"}, {{false, true, false}, "-LF"},
      {{true, false, true}, "-TOsF"}, {{false, true, true}, "-TLF"},  {{false, false, true}, ""},
      {{true, true, false}, "-OsF"},  // both asked for: old-style
  };
  for (const Case& c : cases) EXPECT_STREQ(orvale::figureSuffix(c.figures), c.suffix);
}

// Small capitals in italic stand in for slanted ones and the other way round, as it and sl do;
// an upright font without small capitals leads sc to n with LaTeX's warning.
TEST(LatexFeatures, SmallCapitalShapesTakeEachOthersPlace) {
  const FamilyMember members[] = {member(4, 5, "n"), member(4, 5, "it"), member(4, 5, "scit"),
                                  member(7, 5, "n"), member(7, 5, "sc")};
  auto plan = std::make_unique<orvale::FamilyPlan>();
  orvale::planFamily(members, 5, *plan);
  const auto target = [&](const char* series, const char* shape) {
    const orvale::ShapeDeclaration* found = orvale::findDeclaration(*plan, series, shape);
    if (found == nullptr) return std::string("none");
    if (found->font >= 0) return "font " + std::to_string(found->font);
    return std::string(found->warned ? "sub " : "ssub ") + found->targetSeries + "/" +
           found->targetShape;
  };
  EXPECT_EQ(target("m", "scsl"), "ssub m/scit");
  EXPECT_EQ(target("m", "sc"), "sub m/n");
  EXPECT_EQ(target("b", "sc"), "font 4");
  EXPECT_EQ(target("b", "scsl"), "none");  // no small capitals in italic to take it from
  EXPECT_EQ(target("bx", "sc"), "ssub b/sc");
}

// What an .fd file of orvale declares comes back font by font; its substitutions, the lines of
// other encodings and families and the lines that are no declarations do not.
TEST(LatexFeatures, TheFontsOfAnFdFileAreReadBack) {
  const FamilyMember members[] = {member(4, 5, "sc"), member(4, 5, "n"), member(7, 3, "scit")};
  auto plan = std::make_unique<orvale::FamilyPlan>();
  orvale::planFamily(members, 3, *plan);
  const char* const tfmNames[] = {"Sample-Regular-ec-smcp", "Sample-Regular-ec",
                                  "Sample-BoldCondensedItalic-ec-smcp"};
  const orvale::FdFile fd{"T1", "Sample-OsF", plan.get(), tfmNames, false, -1};
  const std::string text = written([&](std::FILE* out) { orvale::writeFdFile(out, fd); }) +
                           "\\DeclareFontShape{TS1}{Sample-OsF}{m}{n}{<-> Sample-Regular-ts1}{}\n"
                           "\\DeclareFontShape{T1}{Sample}{m}{n}{<-> Sample-Regular-ec}{}\n"
                           "\\DeclareFontShape{T1}{Sample-OsF}{m}{n}{<-> two names}{}\n"
                           "\\DeclareFontShape{T1}{Sample-OsF}{m}{n}\n"
                           "% \\DeclareFontShape{T1}{Sample-OsF}{m}{sl}{<-> Sample-Commented}{}\n";
  std::FILE* in = latextest::streamOf(text);
  orvale::FdFont fonts[8];
  const int count = orvale::readFdFonts(in, "T1", "Sample-OsF", fonts, 8);
  std::fclose(in);
  ASSERT_EQ(count, 3) << text;
  const std::vector<std::string> expected = {"m sc Sample-Regular-ec-smcp", "m n Sample-Regular-ec",
                                             "bc scit Sample-BoldCondensedItalic-ec-smcp"};
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(std::string(fonts[i].series) + " " + fonts[i].shape + " " + fonts[i].tfmName,
              expected[static_cast<std::size_t>(i)]);
  }
  // At most max.
  in = latextest::streamOf(text);
  EXPECT_EQ(orvale::readFdFonts(in, "T1", "Sample-OsF", fonts, 2), 2);
  std::fclose(in);
}

TEST(LatexFeatures, ThePackageOffersTheFigureFamilies) {
  const char* const encodings[] = {"T1"};
  orvale::StyFile sty{"Sample", "Sample", encodings, 1, false, false};
  const std::string plain = written([&](std::FILE* out) { orvale::writeStyFile(out, sty); });
  EXPECT_NE(plain.find("\\expandafter\\def\\csname\\orvale@kind default\\endcsname{Sample}\n"),
            std::string::npos);
  EXPECT_EQ(plain.find("osf"), std::string::npos);

  sty.figureFamilies = 0b1001;  // -OsF and -TLF
  const std::string both = written([&](std::FILE* out) { orvale::writeStyFile(out, sty); });
  EXPECT_NE(both.find("\\def\\orvale@family{Sample}\n"
                      "\\DeclareOption{osf}{\\def\\orvale@family{Sample-OsF}}\n"
                      "\\DeclareOption{tlf}{\\def\\orvale@family{Sample-TLF}}\n"
                      "\\ProcessOptions\\relax\n"),
            std::string::npos)
      << both;
  EXPECT_NE(both.find("\\expandafter\\edef\\csname\\orvale@kind default\\endcsname{"
                      "\\orvale@family}\n"),
            std::string::npos);
  EXPECT_EQ(both.find("{lf}"), std::string::npos);

  // Without fonts of the family itself the first figure family is the default.
  sty.plainFamily = false;
  sty.figureFamilies = 0b0110;
  const std::string figuresOnly = written([&](std::FILE* out) { orvale::writeStyFile(out, sty); });
  EXPECT_NE(figuresOnly.find("\\def\\orvale@family{Sample-LF}\n"), std::string::npos)
      << figuresOnly;
}

}  // namespace
