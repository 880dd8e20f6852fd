// Variable fonts and font collections through the program: each named instance, the location of
// -x and each font of a collection gets files of its own, named as the manual says; with -m each
// instance gets a static TrueType font that fontTools reads with the instancer's outlines, and
// map lines that name it (a font of a collection: dvipdfmx's form). A collection's fonts convert
// as each font alone does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "instance_checks.h"
#include "pl_file.h"
#include "support.h"
#include "variation_fonts.h"
#include "variation_oracle.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

support::Run run(const support::TempDir& dir, const Names& args) {
  return support::runOrvale(args, dir.path);
}

// The lines of a text after its first one (the FileName comment).
std::string afterFirstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  return end == std::string::npos ? std::string() : text.substr(end + 1);
}

// The warning of -m for a TrueType font whose OS/2 table pdfTeX refuses, as each built variable
// font's is (version 4).
std::string os2Warning(const std::string& font) {
  return font +
         ": pdfTeX 1.40.24 and older stop at this font's OS/2 table (version 4); dvipdfmx takes "
         "it, see `Unicode fonts' in the README.\n";
}

// The three named instances of the built font: 256 and 258 by their subfamily names, 257 by its
// PostScript name (name ID 260).
const Names kInstanceStems = {"font-Name256", "font-Name260", "font-Name258"};
const Names kInstanceLocations = {"wght=100,wdth=100,slnt=0", "wght=900,wdth=75,slnt=-12",
                                  "wght=400,wdth=125,slnt=-6"};

std::string axisValues(const std::string& argument) {
  return argument +
         ": Flag `-x' takes axis values as <tag>=<integer>, for example -xwght=700,wdth=75.\n";
}

// Axis values of -x that are not four letters or digits, = and an integer of 16 bits, and -x
// without -e, end the run before anything is read, as the other option errors do.
TEST(VariableFontOptions, WrongAxisValuesEndTheRunWithoutBannerOrFile) {
  struct OptionError {
    Names args;
    std::string err;
  };
  const std::vector<OptionError> cases = {
      {{"-x", "-h"}, axisValues("-x")},
      {{"-xwght"}, axisValues("-xwght")},
      {{"-xwght="}, axisValues("-xwght=")},
      {{"-xwgh=700"}, axisValues("-xwgh=700")},
      {{"-xwght=700,"}, axisValues("-xwght=700,")},
      {{"-xwght=700;wdth=75"}, axisValues("-xwght=700;wdth=75")},
      {{"-xwght=7a"}, axisValues("-xwght=7a")},
      {{"-xwght=+-7"}, axisValues("-xwght=+-7")},
      {{"-xwg-t=7"}, axisValues("-xwg-t=7")},
      {{"-xwght=32768"}, axisValues("-xwght=32768")},
      {{"-xslnt=-32769"}, axisValues("-xslnt=-32769")},
      {{"-xwght=1" + std::string(30, '0')}, axisValues("-xwght=1" + std::string(30, '0'))},
      {{"-xwght=700"}, "-x: Flag `-x' needs an encoding file (-e).\n"},
  };
  for (const OptionError& c : cases) {
    SCOPED_TRACE(c.args.back());
    support::TempDir dir;
    dir.write("font.ttf", var_fonts::metricsFont().build());
    Names args = c.args;
    args.push_back("font.ttf");
    const support::Run r = run(dir, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.listing(), Names{"font.ttf"});
  }
}

TEST(VariableFontFiles, EachNamedInstanceGetsItsFilesAndAStaticFontItsMapLineNames) {
  support::TempDir dir;
  dir.write("font.ttf", var_fonts::metricsFont().build());
  dir.write("test.enc", instcheck::builtFontEncoding(3));
  const support::Run made = run(dir, {"-q", "-m", "-t", "-e", "test.enc", "font.ttf"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, os2Warning("font.ttf") + os2Warning("font.ttf") + os2Warning("font.ttf"));
  EXPECT_EQ(support::lines(made.out),
            (Names{"font-Name256 VarTest-Name256 <font-Name256.enc <font-Name256.ttf",
                   "font-Name260 Name260 <font-Name260.enc <font-Name260.ttf",
                   "font-Name258 VarTest-Name258 <font-Name258.enc <font-Name258.ttf"}));
  Names expected = {"font.ttf", "test.enc"};
  for (const std::string& stem : kInstanceStems) {
    for (const char* extension : {".enc", ".pl", ".tfm", ".ttf"})
      expected.push_back(stem + extension);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.listing(), expected);

  // The static fonts: the instancer's outlines, advances and table values.
  if (!varcheck::fontToolsPresent()) {
    if (support::inCi()) FAIL() << "CI needs fontTools";
    return;
  }
  for (std::size_t i = 0; i < kInstanceStems.size(); ++i) {
    SCOPED_TRACE(kInstanceStems[i]);
    const varcheck::InstancerResult instancer = varcheck::runInstancer(
        dir.path / "font.ttf", kInstanceLocations[i], dir.path / (kInstanceStems[i] + ".ttf"));
    ASSERT_EQ(instancer.status, 0) << instancer.error;
    EXPECT_EQ(instancer.outlinesCompared, 3);
    EXPECT_EQ(instancer.outlinesDifferent, 0);
    for (const auto& [name, theirs, ours] : instancer.fields) EXPECT_EQ(ours, theirs) << name;
    EXPECT_EQ(varcheck::ttxErrors(dir.path / (kInstanceStems[i] + ".ttf")), "");
  }
}

// Named instances whose name records an earlier instance has (a subfamily name, or a PostScript
// name) are named by their place in fvar, so that no instance's files replace another's.
TEST(VariableFontFiles, InstancesNamedLikeAnEarlierOneAreNamedByTheirPlace) {
  support::TempDir dir;
  var_fixture::VarFontRecipe recipe = var_fonts::metricsFont();
  recipe.instances = {{256, {100, 100, 0}},
                      {257, {900, 75, -12}, 260},
                      {256, {400, 125, -6}},
                      {258, {400, 100, 0}, 260}};
  dir.write("font.ttf", recipe.build());
  dir.write("test.enc", instcheck::builtFontEncoding(3));
  const support::Run made = run(dir, {"-e", "test.enc", "font.ttf"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.err.find("Processing `font.ttf', instance instance3.\n"), std::string::npos)
      << made.err;
  EXPECT_EQ(dir.listing(), (Names{"font-Name256.pl", "font-Name260.pl", "font-instance3.pl",
                                  "font-instance4.pl", "font.ttf", "test.enc"}));
  // Each file holds its own instance.
  EXPECT_NE(dir.read("font-instance3.pl").find("(COMMENT Instance: instance3, wght 400, wdth 125"),
            std::string::npos);
  EXPECT_NE(dir.read("font-instance4.pl").find("(COMMENT Instance: instance4, wght 400, wdth 100"),
            std::string::npos);
}

TEST(VariableFontFiles, TheLocationOfXNamesItsFiles) {
  support::TempDir dir;
  dir.write("font.ttf", var_fonts::metricsFont().build());
  dir.write("test.enc", instcheck::builtFontEncoding(3));
  const support::Run made =
      run(dir, {"-m", "-e", "test.enc", "-xslnt=-6,wght=700,slnt=-4", "font.ttf"});
  ASSERT_EQ(made.status, 0) << made.err;
  // A tag given twice keeps its first place and takes its last value.
  EXPECT_EQ(made.out,
            "font-slnt-4wght700 VarTest-slnt-4wght700 <font-slnt-4wght700.enc "
            "<font-slnt-4wght700.ttf\n");
  EXPECT_NE(made.err.find("Processing `font.ttf', instance slnt-4wght700.\n"), std::string::npos)
      << made.err;
  EXPECT_NE(made.err.find("File `font-slnt-4wght700.ttf' was made.\n"), std::string::npos)
      << made.err;
  EXPECT_EQ(dir.listing(), (Names{"font-slnt-4wght700.enc", "font-slnt-4wght700.pl",
                                  "font-slnt-4wght700.ttf", "font.ttf", "test.enc"}));
}

// With -f the feature tags follow the instance's part of the stem (and, with -l, the encoding's);
// the static font is the instance's alone.
TEST(VariableFontFiles, TheFeatureTagsOfFFollowTheInstance) {
  support::TempDir dir;
  dir.write("font.ttf", var_fonts::metricsFont().build());
  dir.write("test.enc", instcheck::builtFontEncoding(3));
  const support::Run made =
      run(dir, {"-q", "-m", "-e", "test.enc", "-fsmcp", "-xwght=700", "font.ttf"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out,
            "font-wght700-smcp VarTest-wght700 <font-wght700-smcp.enc <font-wght700.ttf\n");
  EXPECT_NE(made.err.find("font.ttf: The font has no feature `smcp'"), std::string::npos)
      << made.err;
  EXPECT_EQ(dir.listing(), (Names{"font-wght700-smcp.enc", "font-wght700-smcp.pl",
                                  "font-wght700.ttf", "font.ttf", "test.enc"}));
}

// CFF2 outlines: no static font; the warning names each instance, and the map line the variable
// font itself.
TEST(VariableFontFiles, Cff2InstancesGetTheWarningInsteadOfAStaticFont) {
  support::TempDir dir;
  dir.write("font.otf", var_fonts::cff2Font().build());
  dir.write("test.enc", instcheck::builtFontEncoding(6));
  const support::Run made = run(dir, {"-q", "-m", "-e", "test.enc", "font.otf"});
  ASSERT_EQ(made.status, 0) << made.err;
  std::string warnings;
  for (const std::string label : {"Name256", "Name260", "Name258"}) {
    warnings += "font.otf: The drivers need a static font of the instance " + label +
                ", which is not written for CFF2 outlines; the map line names the variable font, "
                "whose default outlines they would embed.\n";
  }
  EXPECT_EQ(made.err, warnings);
  EXPECT_EQ(support::lines(made.out),
            (Names{"font-Name256 VarTest-Name256 <font-Name256.enc <<font.otf",
                   "font-Name260 Name260 <font-Name260.enc <<font.otf",
                   "font-Name258 VarTest-Name258 <font-Name258.enc <<font.otf"}));
  EXPECT_EQ(dir.listing(),
            (Names{"font-Name256.enc", "font-Name256.pl", "font-Name258.enc", "font-Name258.pl",
                   "font-Name260.enc", "font-Name260.pl", "font.otf", "test.enc"}));
}

// A static font and a variable one in a collection, of each header version: the static font's
// files are <stem>-0 and its map line dvipdfmx's, with the warning for pdfTeX; the variable
// font's instances are <stem>-1-<instance>, each with its static font. Each PL file is the font
// alone's but for its first comment.
TEST(CollectionFiles, EachFontOfTheCollectionConvertsAsTheFontAlone) {
  fixture::FontRecipe plain;
  plain.head.unitsPerEm = 1000;
  plain.addGlyph('A', 600, -10, 700);
  plain.addGlyph('B', 550, 0, 500);
  plain.cmapSubtables = {fixture::unicodeFormat4({{0x41, 1}, {0x42, 2}})};
  plain.names = {{0, "Copyright test"}, {1, "Plain Test"}, {6, "PlainTest"}};
  const std::vector<fixture::Table> variable = var_fonts::metricsFont().tables();
  const std::string encoding = instcheck::builtFontEncoding(3);
  // Each font alone.
  support::TempDir alone;
  alone.write("test.enc", encoding);
  alone.write("plain.ttf", plain.build());
  alone.write("font.ttf", fixture::buildFont(variable));
  ASSERT_EQ(run(alone, {"-q", "-m", "-e", "test.enc", "plain.ttf", "font.ttf"}).status, 0);

  for (const std::uint16_t version : {std::uint16_t{1}, std::uint16_t{2}}) {
    SCOPED_TRACE(version);
    support::TempDir dir;
    dir.write("test.enc", encoding);
    dir.write("coll.ttc", fixture::buildCollection({{plain.tables()}, {variable}}, version));
    const support::Run made = run(dir, {"-q", "-m", "-e", "test.enc", "coll.ttc"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err,
              "coll.ttc: The map line names font 0 of the collection in dvipdfmx's form; pdfTeX "
              "does not read the fonts of a collection.\n" +
                  os2Warning("coll.ttc") + os2Warning("coll.ttc") + os2Warning("coll.ttc"));
    EXPECT_EQ(support::lines(made.out),
              (Names{"coll-0 coll-0 :0:coll.ttc",
                     "coll-1-Name256 VarTest-Name256 <coll-1-Name256.enc <coll-1-Name256.ttf",
                     "coll-1-Name260 Name260 <coll-1-Name260.enc <coll-1-Name260.ttf",
                     "coll-1-Name258 VarTest-Name258 <coll-1-Name258.enc <coll-1-Name258.ttf"}));
    const std::string zero = dir.read("coll-0.pl");
    EXPECT_TRUE(zero.starts_with("(COMMENT TrueType: FileName: coll.ttc, font 0 of 2)\n")) << zero;
    EXPECT_EQ(afterFirstLine(zero), afterFirstLine(alone.read("plain.pl")));
    // The companion's glyph names: the same after the encoding's name, which is the stem's.
    const std::string companion = dir.read("coll-0.enc");
    const std::string companionAlone = alone.read("plain.enc");
    EXPECT_EQ(companion.substr(companion.find(" [\n")),
              companionAlone.substr(companionAlone.find(" [\n")));
    for (const std::string instance : {"Name256", "Name260", "Name258"}) {
      SCOPED_TRACE(instance);
      const std::string pl = dir.read("coll-1-" + instance + ".pl");
      EXPECT_TRUE(pl.starts_with("(COMMENT TrueType: FileName: coll.ttc, font 1 of 2)\n")) << pl;
      EXPECT_EQ(afterFirstLine(pl), afterFirstLine(alone.read("font-" + instance + ".pl")));
      EXPECT_EQ(dir.read("coll-1-" + instance + ".ttf"), alone.read("font-" + instance + ".ttf"));
    }
  }
}

// The byte road reads no collection, and says where to go; the encoding road names what is
// wrong with a collection's header.
TEST(CollectionFiles, TheByteRoadRefusesACollectionAndPointsToE) {
  fixture::FontRecipe plain;
  plain.addGlyph('A', 600, 0, 700);
  support::TempDir dir;
  dir.write("coll.ttc", fixture::buildCollection({{plain.tables()}, {plain.tables()}}));
  const support::Run refused = run(dir, {"-q", "coll.ttc"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "coll.ttc: Unsupported version of sfnt 74746366\n"
            "This is a font collection (.ttc): try `-e' flag with an encoding file, for example "
            "`-e ec.enc', which reads each of its fonts.\n"
            "coll.pl could not be made because of error(s).\n");
  EXPECT_EQ(dir.listing(), Names{"coll.ttc"});

  dir.write("test.enc", instcheck::builtFontEncoding(3));
  fixture::Bytes damaged = fixture::buildCollection({{plain.tables()}});
  damaged[5] = 3;  // version 3.0
  dir.write("bad.ttc", damaged);
  const support::Run bad = run(dir, {"-q", "-e", "test.enc", "bad.ttc"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "bad.ttc: The header of the font collection cannot be read.\n"
            "bad-0.pl could not be made because of error(s).\n");
}

}  // namespace
