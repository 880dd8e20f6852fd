// -l and -o end to end on built fonts: the files of a family (named with the encoding's stem),
// flat or in the TeX directory structure with the fonts copied, found there by kpsewhich; the
// map file merged across runs; -o without -l; and the messages of what a user gets wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "encoding_road.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

struct Style {
  const char* family = "Test Sans";
  std::uint16_t weight = 400;
  std::uint16_t selection = 0x0040;
  std::uint16_t os2Version = 3;
  std::int16_t angle = 0;
};

// A font of two glyphs, A and B, named in post and mapped by Unicode, of the style given.
fixture::Bytes styledFont(const Style& style, const std::string& postScriptName) {
  fixture::FontRecipe recipe;
  recipe.names = {{0, "Copyright test"}, {1, style.family}, {6, postScriptName}};
  recipe.os2 = {style.os2Version, style.weight, 5, style.selection};
  recipe.post.angleInteger = style.angle;
  recipe.addGlyph('A', 1366, 0, 1409);
  recipe.addGlyph('B', 1300, 0, 1409);
  recipe.glyphNames = {".notdef", "A", "B"};
  recipe.cmapSubtables = {fixture::unicodeFormat4({{'A', 1}, {'B', 2}})};
  return recipe.build();
}

// An encoding of A and B, under the name of a TeX encoding file so that its LaTeX encoding is
// known.
std::string lettersEncoding() {
  return road::encodingText({{'A', "A"}, {'B', "B"}}, "", "LettersEncoding");
}

// The folder with the encodings and the four fonts of Test Sans in fonts/.
void writeFamily(const support::TempDir& dir) {
  dir.write("ec.enc", lettersEncoding());
  dir.write("fontools_ts1.enc", lettersEncoding());
  fs::create_directory(dir.path / "fonts");
  dir.write("fonts/Test-Regular.ttf", styledFont({}, "TestSans"));
  dir.write("fonts/Test-Bold.ttf", styledFont({"Test Sans", 700, 0x0020}, "TestSans-Bold"));
  dir.write("fonts/Test-Italic.ttf", styledFont({"Test Sans", 400, 0x0001, 3, -12}, "TestSans-It"));
  dir.write("fonts/Test-BoldItalic.ttf",
            styledFont({"Test Sans", 700, 0x0021, 3, -12}, "TestSans-BoldIt"));
}

const std::vector<std::string> kFonts = {"fonts/Test-Regular.ttf", "fonts/Test-Bold.ttf",
                                         "fonts/Test-Italic.ttf", "fonts/Test-BoldItalic.ttf"};

std::vector<std::string> args(std::vector<std::string> options,
                              const std::vector<std::string>& fonts = kFonts) {
  options.insert(options.end(), fonts.begin(), fonts.end());
  return options;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(LatexOption, WritesTheFamilysFilesIntoTheCurrentDirectory) {
  support::TempDir dir;
  writeFamily(dir);
  const support::Run r = support::runOrvale(args({"-q", "-l", "-e", "ec.enc"}), dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> expected = {"TestSans.map",     "TestSans.sty",  "ec.enc",
                                       "fontools_ts1.enc", "t1testsans.fd", "fonts"};
  for (const char* stem : {"Test-Regular", "Test-Bold", "Test-Italic", "Test-BoldItalic"}) {
    for (const char* extension : {".pl", ".tfm", ".enc"}) {
      expected.push_back(std::string(stem) + "-ec" + extension);
    }
    expected.push_back(std::string("fonts/") + stem + ".ttf");
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.listing(), expected);

  // The map lines name the fonts as opened, on standard output as in the map file.
  const std::string lines =
      "Test-Regular-ec TestSans <Test-Regular-ec.enc <fonts/Test-Regular.ttf\n"
      "Test-Bold-ec TestSans-Bold <Test-Bold-ec.enc <fonts/Test-Bold.ttf\n"
      "Test-Italic-ec TestSans-It <Test-Italic-ec.enc <fonts/Test-Italic.ttf\n"
      "Test-BoldItalic-ec TestSans-BoldIt <Test-BoldItalic-ec.enc <fonts/Test-BoldItalic.ttf\n";
  EXPECT_EQ(r.out, lines);
  EXPECT_EQ(dir.read("TestSans.map"),
            "% Map lines for pdfTeX and dvipdfmx, written by orvale -l.\n" + lines);
  const std::string fd = dir.read("t1testsans.fd");
  for (const char* line :
       {"\\DeclareFontFamily{T1}{TestSans}{}\n",
        "\\DeclareFontShape{T1}{TestSans}{m}{n}{<-> Test-Regular-ec}{}\n",
        "\\DeclareFontShape{T1}{TestSans}{b}{n}{<-> Test-Bold-ec}{}\n",
        "\\DeclareFontShape{T1}{TestSans}{m}{it}{<-> Test-Italic-ec}{}\n",
        "\\DeclareFontShape{T1}{TestSans}{b}{it}{<-> Test-BoldItalic-ec}{}\n",
        "\\DeclareFontShape{T1}{TestSans}{bx}{n}{<-> ssub * TestSans/b/n}{}\n"}) {
    EXPECT_TRUE(contains(fd, line)) << line << fd;
  }
  EXPECT_TRUE(contains(dir.read("TestSans.sty"), "\\RequirePackage[T1]{fontenc}\n"));
  // The PL file names its encoding; the companion is named after the TFM file.
  EXPECT_TRUE(contains(dir.read("Test-Bold-ec.pl"), "(CODINGSCHEME LettersEncoding)"));
  EXPECT_TRUE(contains(dir.read("Test-Bold-ec.enc"), "/TestBoldecEncoding ["));
}

TEST(LatexOption, InstallsIntoTheTexDirectoryStructureAndMergesTheMapFile) {
  support::TempDir dir;
  writeFamily(dir);
  const support::Run first =
      support::runOrvale(args({"-q", "-l", "-o", "tree", "-e", "ec.enc"}), dir.path);
  ASSERT_EQ(first.status, 0) << first.err;
  const support::Run second =
      support::runOrvale(args({"-q", "-l", "-otree", "-e", "fontools_ts1.enc"}), dir.path);
  ASSERT_EQ(second.status, 0) << second.err;

  std::vector<std::string> expected = {
      "fonts/map/orvale/TestSans.map", "tex/latex/orvale/TestSans/TestSans.sty",
      "tex/latex/orvale/TestSans/t1testsans.fd", "tex/latex/orvale/TestSans/ts1testsans.fd"};
  for (const char* stem : {"Test-Regular", "Test-Bold", "Test-Italic", "Test-BoldItalic"}) {
    for (const char* encoding : {"-ec", "-fontools_ts1"}) {
      const std::string name = std::string(stem) + encoding;
      expected.push_back("fonts/pl/orvale/TestSans/" + name + ".pl");
      expected.push_back("fonts/tfm/orvale/TestSans/" + name + ".tfm");
      expected.push_back("fonts/enc/orvale/TestSans/" + name + ".enc");
    }
    expected.push_back(std::string("fonts/truetype/orvale/TestSans/") + stem + ".ttf");
    // The copy is the font, byte for byte.
    EXPECT_EQ(dir.read(std::string("tree/fonts/truetype/orvale/TestSans/") + stem + ".ttf"),
              dir.read(std::string("fonts/") + stem + ".ttf"));
  }
  std::vector<std::string> listing;
  for (const std::string& entry : dir.listing()) {
    if (entry.rfind("tree/", 0) == 0 && fs::is_regular_file(dir.path / entry)) {
      listing.push_back(entry.substr(5));
    }
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listing, expected);

  // The map file has both runs' lines, which name the copies and companions by their names.
  const std::string map = dir.read("tree/fonts/map/orvale/TestSans.map");
  EXPECT_TRUE(contains(map, "Test-Bold-ec TestSans-Bold <Test-Bold-ec.enc <Test-Bold.ttf\n"));
  EXPECT_TRUE(contains(map,
                       "Test-Bold-fontools_ts1 TestSans-Bold <Test-Bold-fontools_ts1.enc "
                       "<Test-Bold.ttf\n"));
  EXPECT_EQ(support::lines(map).size(), 9u);
  // The package loads T1 and reads the TS1 .fd file early, which declares the sub-encoding.
  const std::string sty = dir.read("tree/tex/latex/orvale/TestSans/TestSans.sty");
  EXPECT_TRUE(
      contains(sty, "\\RequirePackage[T1]{fontenc}\n\\LoadFontDefinitionFile{TS1}{TestSans}\n"))
      << sty;
  EXPECT_TRUE(contains(dir.read("tree/tex/latex/orvale/TestSans/ts1testsans.fd"),
                       "\\DeclareEncodingSubset{TS1}{TestSans}{9}\n"));

  // A line of another font stays when the first run is made again, which changes nothing else.
  std::string withOther = map + "Other-ec Other <Other-ec.enc <Other.ttf\n";
  dir.write("tree/fonts/map/orvale/TestSans.map", withOther);
  const support::Run again =
      support::runOrvale(args({"-q", "-l", "-o", "tree", "-e", "ec.enc"}), dir.path);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(dir.read("tree/fonts/map/orvale/TestSans.map"), withOther);

  // TeX finds each kind of file where it was put.
  if (support::findProgram("kpsewhich").empty()) {
    if (support::inCi()) FAIL() << "kpsewhich is not on PATH";
    return;
  }
  const std::string home = "TEXMFHOME=" + (dir.path / "tree").string();
  for (const char* name : {"TestSans.sty", "t1testsans.fd", "TestSans.map", "Test-Bold-ec.tfm",
                           "Test-Bold-ec.enc", "Test-Bold.ttf"}) {
    const support::Run found = support::runProgram("env", {home, "kpsewhich", name}, dir.path);
    EXPECT_EQ(found.status, 0) << name;
    EXPECT_TRUE(found.out.rfind((dir.path / "tree").string(), 0) == 0) << name << found.out;
  }
}

TEST(LatexOption, OutputDirectoryWithoutL) {
  support::TempDir dir;
  writeFamily(dir);
  const support::Run r = support::runOrvale(
      {"-q", "-m", "-t", "-o", "out/sub", "-e", "ec.enc", "fonts/Test-Bold.ttf"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Test-Bold TestSans-Bold <out/sub/Test-Bold.enc <fonts/Test-Bold.ttf\n");
  for (const char* name :
       {"out/sub/Test-Bold.pl", "out/sub/Test-Bold.tfm", "out/sub/Test-Bold.enc"}) {
    EXPECT_TRUE(fs::is_regular_file(dir.path / name)) << name;
  }
  EXPECT_FALSE(fs::exists(dir.path / "Test-Bold.pl"));
  // The byte road too, with the same PL file as in the current directory.
  const fs::path vera = fs::path(ORVALE_SOURCE_DIR) / "samples" / "Vera.ttf";
  ASSERT_EQ(support::runOrvale({"-q", "-oout", vera.string()}, dir.path).status, 0);
  ASSERT_EQ(support::runOrvale({"-q", vera.string()}, dir.path).status, 0);
  EXPECT_EQ(dir.read("out/Vera.pl"), dir.read("Vera.pl"));
}

TEST(LatexOption, MessagesForWhatAUserGetsWrong) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;  // the start of standard error
  };
  std::vector<std::string> tooMany = {"-q", "-l", "-e", "ec.enc"};
  for (int i = 0; i < 257; ++i) tooMany.push_back("fonts/Test-Regular.ttf");
  const std::vector<Case> cases = {
      {"-l without -e", args({"-l"}), "-l: Flag `-l' needs an encoding file (-e).\n"},
      {"-l and -m without -e", args({"-m", "-l"}), "-l: Flag `-l' needs an encoding file (-e).\n"},
      {"more fonts than a run with -l takes", tooMany,
       "-l: A run with -l takes at most 256 fonts, and 257 were given; convert the families in "
       "runs of their own.\n"},
      {"-o without its directory", {"-q", "-o"}, "-o: Flag `-o' takes the name of a directory.\n"},
      {"-o under a file", args({"-q", "-o", "ec.enc/tree", "-e", "ec.enc"}),
       "ec.enc/tree: The directory could not be made: Not a directory\n"},
  };
  for (const Case& c : cases) {
    support::TempDir dir;
    writeFamily(dir);
    const std::vector<std::string> before = dir.listing();
    const support::Run r = support::runOrvale(c.args, dir.path);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(dir.listing(), before) << c.name;
  }
}

TEST(LatexOption, WarnsOfFontsLeftOutAndOfAFamilyThatMixesRoads) {
  support::TempDir dir;
  writeFamily(dir);
  // A second regular font, and a bold one whose OS/2 table pdfTeX 1.40.24 stops at.
  dir.write("fonts/Test-Book.ttf", styledFont({}, "TestSans-Book"));
  dir.write("fonts/Test-Bold.ttf", styledFont({"Test Sans", 700, 0x0020, 4}, "TestSans-Bold"));
  const support::Run r = support::runOrvale({"-q", "-l", "-e", "ec.enc", "fonts/Test-Regular.ttf",
                                             "fonts/Test-Book.ttf", "fonts/Test-Bold.ttf"},
                                            dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.err,
                       "fonts/Test-Book.ttf: The series `m' and shape `n' of the family TestSans "
                       "are those of fonts/Test-Regular.ttf already; this font is left out of "
                       "t1testsans.fd.\n"))
      << r.err;
  EXPECT_TRUE(contains(r.err,
                       "TestSans: The family mixes roads: pdfTeX 1.40.24 takes "
                       "fonts/Test-Regular.ttf but stops at fonts/Test-Bold.ttf (OS/2 version "
                       "4), so \\usepackage{TestSans} works through latex and dvipdfmx only.\n"))
      << r.err;
  const std::string fd = dir.read("t1testsans.fd");
  EXPECT_FALSE(contains(fd, "Test-Book-ec")) << fd;
  // The map file still has every font, for a document that names the font itself.
  EXPECT_TRUE(contains(dir.read("TestSans.map"), "Test-Book-ec TestSans-Book"));
}

TEST(LatexOption, AnEncodingOfNoKnownLatexEncodingIsU) {
  support::TempDir dir;
  writeFamily(dir);
  dir.write("letters.enc", lettersEncoding());
  const support::Run r =
      support::runOrvale({"-q", "-l", "-e", "letters.enc", "fonts/Test-Regular.ttf"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "letters.enc: orvale knows no LaTeX encoding of this encoding file; the LaTeX files "
            "declare its fonts in the encoding U.\n");
  EXPECT_TRUE(contains(dir.read("utestsans.fd"),
                       "\\DeclareFontShape{U}{TestSans}{m}{n}{<-> Test-Regular-letters}{}\n"));
  EXPECT_FALSE(contains(dir.read("TestSans.sty"), "fontenc"));
}

TEST(LatexOption, AFamilyFolderThatCannotBeMadeLeavesNoFileOfTheFont) {
  support::TempDir dir;
  writeFamily(dir);
  fs::create_directories(dir.path / "tree" / "fonts" / "tfm");
  dir.write("tree/fonts/tfm/orvale", std::string("a file where a folder goes"));
  const support::Run r = support::runOrvale(
      {"-q", "-l", "-o", "tree", "-e", "ec.enc", "fonts/Test-Regular.ttf"}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tree/fonts/tfm/orvale/TestSans: The directory could not be made: Not a "
            "directory\n");
  EXPECT_EQ(r.out, "");
  for (const std::string& entry : dir.listing()) {
    if (entry.rfind("tree/", 0) == 0) {
      EXPECT_EQ(entry.find("Test-Regular"), std::string::npos) << entry;
    }
  }
}

}  // namespace
