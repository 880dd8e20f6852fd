// The -f option on the command line: its forms, the tags adding up, the refusals before any file
// is made, and the names of the files the tags give (the PL file, the companion encoding and its
// encoding's name, the TFM file, the map line).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding_road.h"
#include "layout_builder.h"
#include "substitution_builder.h"
#include "support.h"

namespace {

using Names = std::vector<std::string>;

// a at code 97 and b at 98.
std::string encodingText() { return road::encodingText({{'a', "a"}, {'b', "b"}}); }

// a and b, whose small capitals are glyphs 3 and 4 (smcp); the font has no onum.
fixture::Bytes smallCapsFont() {
  fixture::FontRecipe recipe;
  recipe.addGlyph('a', 500, 0, 500);
  recipe.addGlyph('b', 600, 0, 700);
  recipe.glyphs.push_back({700, 0, 400, true});
  recipe.glyphs.push_back({800, 0, 400, true});
  recipe.glyphNames = std::vector<std::string>{".notdef", "a", "b", "a.sc", "b.sc"};
  recipe.cmapSubtables = {fixture::unicodeFormat4({{'a', 1}, {'b', 2}})};
  std::vector<fixture::Table> tables = recipe.tables();
  tables.push_back(
      {"GSUB", layout_fixture::layoutTable(
                   layout_fixture::oneScript(
                       {{"smcp", {0}}},
                       {layout_fixture::Lookup{1, 0, {layout_fixture::singleSubst1({1, 2}, 2)}}}),
                   layout_fixture::kGsubExtension)});
  return fixture::buildFont(tables);
}

void prepare(const support::TempDir& dir) {
  dir.write("font.ttf", smallCapsFont());
  dir.write("test.enc", encodingText());
}

TEST(FeatureOption, TagsAttachedOrNextAddUpEachOnceInTheOrderGiven) {
  struct Case {
    Names args;
    std::string pl;  // the PL file's name
  };
  const std::vector<Case> cases = {
      {{"-fsmcp"}, "font-smcp.pl"},
      {{"-f", "smcp"}, "font-smcp.pl"},
      {{"-fsmcp,onum"}, "font-smcp-onum.pl"},
      {{"-fonum", "-f", "smcp,onum"}, "font-onum-smcp.pl"},
      {{"-fsmcp,smcp", "-fsmcp"}, "font-smcp.pl"},
      {{"-fSS01,c2sc"}, "font-SS01-c2sc.pl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pl);
    support::TempDir dir;
    prepare(dir);
    Names args = {"-q", "-etest.enc"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("font.ttf");
    const support::Run r = support::runOrvale(args, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.listing(), (Names{c.pl, "font.ttf", "test.enc"}));
    // The small capitals are there whenever smcp was asked for.
    const std::string pl = dir.read(c.pl);
    const bool smallCaps = c.pl.find("smcp") != std::string::npos;
    EXPECT_NE(pl.find(smallCaps ? "(CHARACTER C a (CHARWD R 0.3417969)"
                                : "(CHARACTER C a (CHARWD R 0.2441406)"),
              std::string::npos)
        << pl;
  }
}

// A feature the font lacks: one warning for the font, and the run goes on.
TEST(FeatureOption, AFeatureTheFontLacksIsNamedOnce) {
  support::TempDir dir;
  prepare(dir);
  const support::Run r =
      support::runOrvale({"-q", "-etest.enc", "-fonum,smcp", "font.ttf", "font.ttf"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string warning =
      "font.ttf: The font has no feature `onum' for Latin text (script latn, else DFLT); it is "
      "ignored.\n";
  EXPECT_EQ(r.err, warning + warning);  // once for each font converted
}

TEST(FeatureOption, FaultsEndTheRunBeforeAnyFile) {
  const std::string usage =
      ": Flag `-f' takes OpenType feature tags of four letters or digits, separated by commas "
      "(for example -fsmcp,onum).\n";
  struct Case {
    Names args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"-fsm"}, "-fsm" + usage},
      {{"-fsmcp,"}, "-fsmcp," + usage},
      {{"-f", ",smcp"}, "-f,smcp" + usage},
      {{"-fsmcp;onum"}, "-fsmcp;onum" + usage},
      {{"-fsmcp,on-m"}, "-fsmcp,on-m" + usage},
      {{"-fsmcpx"}, "-fsmcpx" + usage},
      {{"-fa.sc"}, "-fa.sc" + usage},
      {{"-f", "font.ttf"}, "-ffont.ttf" + usage},
      {{"-fss01,ss02,ss03,ss04,ss05,ss06,ss07,ss08,ss09,ss10", "-fss11,ss12,ss13,ss14,ss15,smcp",
        "-fonum"},
       "-fonum: Flag `-f' takes at most 16 feature tags in all.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    support::TempDir dir;
    prepare(dir);
    Names args = {"-q", "-etest.enc"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("font.ttf");
    const support::Run r = support::runOrvale(args, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.listing(), (Names{"font.ttf", "test.enc"}));
  }
  // -f at the end, with no tags after it, and -f without -e.
  support::TempDir dir;
  prepare(dir);
  EXPECT_EQ(support::runOrvale({"-etest.enc", "-f"}, dir.path).err, "-f" + usage);
  const support::Run alone = support::runOrvale({"-fsmcp", "font.ttf"}, dir.path);
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.err, "-f: Flag `-f' needs an encoding file (-e).\n");
  EXPECT_EQ(dir.listing(), (Names{"font.ttf", "test.enc"}));
}

// The tags are part of the stem of every file of the font: the companion encoding (whose
// encoding is named after the stem), the TFM file and the map line.
TEST(FeatureOption, TheTagsNameEveryFileOfTheFont) {
  support::TempDir dir;
  prepare(dir);
  const support::Run r =
      support::runOrvale({"-q", "-m", "-t", "-etest.enc", "-fsmcp,onum", "font.ttf"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.listing(), (Names{"font-smcp-onum.enc", "font-smcp-onum.pl", "font-smcp-onum.tfm",
                                  "font.ttf", "test.enc"}));
  EXPECT_EQ(r.out.substr(0, r.out.find(' ')), "font-smcp-onum");
  EXPECT_NE(r.out.find(" <font-smcp-onum.enc <font.ttf\n"), std::string::npos) << r.out;
  const std::string companion = dir.read("font-smcp-onum.enc");
  EXPECT_NE(companion.find("/fontsmcponumEncoding ["), std::string::npos) << companion;
  EXPECT_NE(companion.find("/a.sc /b.sc"), std::string::npos) << companion;
}

}  // namespace
