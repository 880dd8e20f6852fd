// The -m option: the companion encoding file, whose names lead both PDF drivers to each code's
// glyph, and the map line; what a map line cannot carry; the warning of pdfTeX and the OS/2 table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cff_builder.h"
#include "encoding_road.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// A font with post names for A and B; C, D and E are found through the Unicode map. C's glyph
// is named "Cee" in post, D's glyph has the same name (so post cannot lead to it) and is in the
// (3,1) format-4 map, E's glyph has the name of A's and is not in that map.
fixture::Bytes namedFont(const std::string& postScriptName) {
  fixture::FontRecipe fontRecipe;
  fontRecipe.names = {{0, "Copyright test"}, {1, "Test Sans"}, {6, postScriptName}};
  fontRecipe.addGlyph('A', 1366, 0, 1409);
  fontRecipe.addGlyph('B', 1300, 0, 1409);
  fontRecipe.addGlyph('C', 1200, 0, 1409);
  fontRecipe.addGlyph('D', 1100, 0, 1409);
  fontRecipe.addGlyph('E', 1000, 0, 1409);
  fontRecipe.glyphNames = {".notdef", "A", "B", "Cee", "Cee", "A"};
  fontRecipe.cmapSubtables = {
      fixture::unicodeFormat4({{'A', 1}, {'B', 2}, {'C', 3}, {'D', 4}}),
      fixture::unicodeFormat12({{'A', 1}, {'B', 2}, {'C', 3}, {'D', 4}, {'E', 5}})};
  return fontRecipe.build();
}

std::string encodingOfLetters() {
  return road::encodingText({{'A', "A"}, {'B', "B"}, {'C', "C"}, {'D', "D"}, {'E', "E"}}, "",
                            "LettersEncoding");
}

TEST(MapOption, WritesTheCompanionEncodingAndTheMapLine) {
  support::TempDir dir;
  dir.write("letters.enc", encodingOfLetters());
  fs::create_directory(dir.path / "fonts");
  dir.write("fonts/Test-Sans.ttf", namedFont("TestSans-Regular"));
  const support::Run r =
      support::runOrvale({"-q", "-m", "-e", "letters.enc", "fonts/Test-Sans"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Test-Sans TestSans-Regular <Test-Sans.enc <fonts/Test-Sans.ttf\n");
  EXPECT_EQ(r.err,
            "fonts/Test-Sans.ttf: 1 glyph cannot be named for the PDF drivers; the companion "
            "encoding has .notdef for it.\n");
  const std::string companion = dir.read("Test-Sans.enc");
  EXPECT_NE(companion.find("\n/TestSansEncoding [\n"), std::string::npos) << companion;
  // A and B by their own names, C and D through the format-4 map (their glyph's name Cee does
  // not resolve to Unicode), E not.
  EXPECT_NE(companion.find("/.notdef /A /B /uni0043 /uni0044 /.notdef /.notdef /.notdef\n"),
            std::string::npos)
      << companion;
  EXPECT_TRUE(companion.ends_with("] def\n"));
  // The companion is an encoding file orvale reads back.
  const support::Run again =
      support::runOrvale({"-q", "-e", "Test-Sans.enc", "fonts/Test-Sans.ttf"}, dir.path);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(dir.read("Test-Sans.pl").find("(CODINGSCHEME TestSansEncoding)"), std::string::npos);
}

TEST(MapOption, FaultsAndNamesAMapLineCannotCarry) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;  // the start of standard error
  };
  const std::vector<Case> cases = {
      {"-m without -e", {"-m", "font.ttf"}, 1, "", "-m: Flag `-m' needs an encoding file (-e).\n"},
      {"-m without -e and without input",
       {"-m"},
       1,
       "",
       "-m: Flag `-m' needs an encoding file (-e).\n"},
      {"a PostScript name a map line cannot carry",
       {"-q", "-m", "-e", "letters.enc", "bad.ttf"},
       0,
       "bad bad <bad.enc <bad.ttf\n",
       "bad.ttf: 1 glyph cannot be named"},
      {"a blank in the name",
       {"-q", "-m", "-e", "letters.enc", "two words.ttf"},
       0,
       "",
       "two words.ttf: The name holds a character that a map line or TeX's \\font cannot carry; "
       "no map line is written.\n"},
      {"the companion would be the encoding file",
       {"-q", "-m", "-e", "font.enc", "font.ttf"},
       1,
       "",
       "font.enc: The companion encoding file would be the encoding file itself.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    dir.write("letters.enc", encodingOfLetters());
    dir.write("font.enc", encodingOfLetters());
    dir.write("font.ttf", namedFont("TestSans"));
    dir.write("bad.ttf", namedFont("Bad Name"));
    dir.write("two words.ttf", namedFont("TestSans"));
    const support::Run r = support::runOrvale(c.args, dir.path);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
  }
}

// Only the names in the map line decide whether it is written: a folder that a map line cannot
// carry leaves the font named by its file name, with one warning; the TFM name is checked still.
TEST(MapOption, NamesAFontUnderAFolderWithABlankByItsFileName) {
  struct Case {
    std::string font;
    std::string out;
    std::string err;
    bool companion;
  };
  const auto alone = [](const std::string& path, const std::string& file) {
    return path + ": A map line cannot carry this path, so it names the font " + file +
           " alone: the font must then lie where TeX finds it (`kpsewhich " + file +
           "' shows whether it does).\n";
  };
  const std::vector<Case> cases = {
      {"My Fonts/x.ttf", "x TestSans <x.enc <x.ttf\n", alone("My Fonts/x.ttf", "x.ttf"), true},
      {"My Fonts/x", "x TestSans <x.enc <x.ttf\n", alone("My Fonts/x.ttf", "x.ttf"), true},
      {"old(1)/deep er/x.ttf", "x TestSans <x.enc <x.ttf\n", alone("old(1)/deep er/x.ttf", "x.ttf"),
       true},
      {"fonts/x.ttf", "x TestSans <x.enc <fonts/x.ttf\n", "", true},
      {"My Fonts/two words.ttf", "",
       "My Fonts/two words.ttf: The name holds a character that a map line or TeX's \\font "
       "cannot carry; no map line is written.\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    support::TempDir dir;
    dir.write("letters.enc", encodingOfLetters());
    for (const std::string folder : {"My Fonts", "old(1)/deep er", "fonts"}) {
      fs::create_directories(dir.path / folder);
      dir.write(folder + "/x.ttf", namedFont("TestSans"));
    }
    dir.write("My Fonts/two words.ttf", namedFont("TestSans"));
    const support::Run r = support::runOrvale({"-q", "-m", "-e", "letters.enc", c.font}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    // The warning of the font's glyph that has no name for the drivers comes first.
    const std::string unnamed = c.font.substr(0, c.font.rfind('/')) +
                                "/x.ttf: 1 glyph cannot be named for the PDF drivers; the "
                                "companion encoding has .notdef for it.\n";
    EXPECT_EQ(r.err, (c.companion ? unnamed : "") + c.err);
    const std::string stem = c.companion ? "x" : "two words";
    EXPECT_TRUE(fs::exists(dir.path / (stem + ".pl")));
    EXPECT_EQ(fs::exists(dir.path / (stem + ".enc")), c.companion);
  }
}

// The 256 glyph names of an encoding file's vector.
std::vector<std::string> vectorNames(const std::string& text) {
  std::vector<std::string> names;
  const std::size_t open = text.find(" [\n");
  const std::size_t close = text.find("] def");
  if (open == std::string::npos || close == std::string::npos) return names;
  std::string name;
  for (std::size_t at = open + 3; at <= close; ++at) {
    const char c = text[at];
    if (c == '/' || c == ' ' || c == '\n' || c == ']') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  return names;
}

// Each code's companion name is the first that applies: the encoding's name that found the glyph
// (a), the glyph's own first name (b), each when it resolves to Unicode; uniXXXX through the
// format-4 map (c); either name without Unicode (d); .notdef (e).
TEST(MapOption, CompanionNamesTakeTheFirstRuleThatApplies) {
  struct Case {
    char code;
    std::string encodingName;
    std::string glyphName;    // the glyph's name in post
    std::uint32_t character;  // the glyph's character in the Unicode maps, or 0
    bool inFormat4;           // in the (3,1) format-4 map too, not only in the format-12 one
    std::string companion;
  };
  const std::vector<Case> cases = {
      {'A', "A", "A", 'A', true, "A"},                       // a
      {'B', "B", "B.ss01", 'B', true, "B.ss01"},             // b: the suffix after "." is dropped
      {'C', "C", "Cee", 'C', true, "uni0043"},               // c: Cee does not resolve
      {'D', "D", "Dee", 'D', false, "Dee"},                  // d: the glyph's own name
      {'E', "E", "A", 'E', false, ".notdef"},                // e: A names an earlier glyph
      {'F', "Foo", "Foo", 0, false, "Foo"},                  // d: the encoding's name found it
      {'G', "G", "f_i", 'G', true, "f_i"},                   // b: each part resolves
      {'H', "H", "H_Cee", 'H', true, "uni0048"},             // c: one part does not
      {'I', "I", "uni0049", 'I', true, "uni0049"},           // b
      {'J', "J", "u1F600", 'J', false, "u1F600"},            // b, without a format-4 map entry
      {'K', "germandbls", "ssharp", 0xDF, true, "uni00DF"},  // c
      {'L', "dotlessj", "dotlessj", 0, false, "dotlessj"},   // a: one of TeX's names
  };
  fixture::FontRecipe fontRecipe;
  fontRecipe.names = {{0, "Copyright test"}, {1, "Test Sans"}, {6, "TestSans"}};
  std::vector<std::string> glyphNames = {".notdef"};
  fixture::CharMap format4;
  fixture::CharMap format12;
  std::vector<std::string> encodingNames(256, ".notdef");
  for (const Case& c : cases) {
    const int glyph = fontRecipe.addGlyph(c.code, 1000, 0, 700);
    glyphNames.push_back(c.glyphName);
    if (c.character != 0) format12[c.character] = glyph;
    if (c.character != 0 && c.inFormat4) format4[c.character] = glyph;
    encodingNames[static_cast<unsigned char>(c.code)] = c.encodingName;
  }
  std::string encoding = "/RulesEncoding [\n";
  for (const std::string& name : encodingNames) encoding += "/" + name + "\n";
  encoding += "] def\n";
  fontRecipe.glyphNames = glyphNames;
  fontRecipe.cmapSubtables = {fixture::unicodeFormat4(format4), fixture::unicodeFormat12(format12)};

  support::TempDir dir;
  dir.write("rules.enc", encoding);
  dir.write("font.ttf", fontRecipe.build());
  const support::Run r = support::runOrvale({"-q", "-m", "-e", "rules.enc", "font.ttf"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "font TestSans <font.enc <font.ttf\n");
  EXPECT_EQ(r.err,
            "font.ttf: 1 glyph cannot be named for the PDF drivers; the companion encoding has "
            ".notdef for it.\n");
  const std::vector<std::string> names = vectorNames(dir.read("font.enc"));
  ASSERT_EQ(names.size(), 256u);
  for (const Case& c : cases) {
    EXPECT_EQ(names[static_cast<unsigned char>(c.code)], c.companion) << c.code;
  }
}

// With -m, a TrueType font whose OS/2 table is newer than version 3 gets one warning, as pdfTeX
// 1.40.24 stops at it; a font with PostScript outlines gets none and a map line with <<, which
// pdfTeX needs to embed it (whole).
TEST(MapOption, WarnsOfTheOs2TableAndEmbedsCffFontsWhole) {
  struct Case {
    const char* name;
    std::uint16_t os2Version;
    bool cff;
    bool map;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"version 0", 0, false, true, false},
      {"version 3", 3, false, true, false},
      {"version 4", 4, false, true, true},
      {"version 5", 5, false, true, true},
      {"version 4 without -m", 4, false, false, false},
      {"CFF outlines, version 4", 4, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::FontRecipe fontRecipe;
    fontRecipe.os2.version = c.os2Version;
    fontRecipe.names = {{0, "Copyright test"}, {1, "Test Sans"}, {6, "TestSans"}};
    fontRecipe.addGlyph('A', 1366, 0, 1409);
    fontRecipe.addGlyph('B', 1300, 0, 1409);
    fontRecipe.glyphNames = std::vector<std::string>{".notdef", "A", "B"};
    fontRecipe.cmapSubtables = {fixture::unicodeFormat4({{'A', 1}, {'B', 2}})};
    fixture::Bytes font = fontRecipe.build();
    if (c.cff) {
      fixture::cff::CffRecipe recipe;
      recipe.charStrings = {
          fixture::cff::charstring({"endchar"}),
          fixture::cff::charstring({0, 0, "rmoveto", 500, 0, 0, 600, "rlineto", "endchar"}),
          fixture::cff::charstring({0, 0, "rmoveto", 400, 0, 0, 600, "rlineto", "endchar"})};
      recipe.charset = fixture::cff::charsetFormat0(
          {fixture::cff::standardSid("A"), fixture::cff::standardSid("B")});
      std::vector<fixture::Table> tables =
          fixture::without(fixture::without(fontRecipe.tables(), "loca"), "glyf");
      tables.push_back({"CFF ", fixture::cff::buildCff(recipe).bytes});
      font = fixture::buildFont(tables, 0x4F54544F);
    }
    support::TempDir dir;
    dir.write("letters.enc", encodingOfLetters());
    dir.write("font.ttf", font);
    std::vector<std::string> args = {"-q", "-e", "letters.enc", "font.ttf"};
    if (c.map) args.insert(args.begin() + 1, "-m");
    const support::Run r = support::runOrvale(args, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string warning =
        "font.ttf: pdfTeX 1.40.24 and older stop at this font's OS/2 table (version " +
        std::to_string(c.os2Version) + "); dvipdfmx takes it, see `Unicode fonts' in the README.\n";
    EXPECT_EQ(r.err, c.warned ? warning : "");
    EXPECT_EQ(r.out, !c.map  ? ""
                     : c.cff ? "font TestSans <font.enc <<font.ttf\n"
                             : "font TestSans <font.enc <font.ttf\n");
  }
}

}  // namespace
