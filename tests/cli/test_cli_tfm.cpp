// -t end to end: the TFM file beside every PL file must be byte for byte what pltotf makes of
// that PL file, with pltotf's notes on the console after the font's name, over the fonts and
// TeX encodings the test suite reads and the options that change the PL file; the PL file and
// everything else stay as they are without -t. And what happens when the TFM file cannot be
// made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "encoding_road.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(ORVALE_SOURCE_DIR) / "samples" / "Vera.ttf";
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const char* const kCarlito = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";
const char* const kLatinModern = "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf";
const char* const kPagella =
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf";

struct Case {
  std::string name;
  std::string font;
  std::vector<std::string> options;  // with -e and its encoding for the encoding road
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<Case> cases() {
  std::vector<Case> all;
  const std::vector<std::pair<std::string, std::vector<std::string>>> byteOptions = {
      {"default", {}},
      {"s12000", {"-s12000"}},
      {"a_minus300_d200", {"-a-300", "-d200"}},
      {"seven_bits", {"-7"}},
      {"streamed_kerning", {"-kr"}},
      {"info", {"-i"}},
      {"all_heights_below_zero", {"-a-1000"}},
      {"all_depths_below_zero", {"-d-1000"}},
      {"heights_held_below_16", {"-a32767"}},
  };
  for (const auto& [name, options] : byteOptions) {
    all.push_back({"sample_" + name, kSample.string(), options});
  }
  for (const fs::path& font : support::veraFonts()) {
    all.push_back({"vera_" + font.stem().string(), font.string(), {}});
    all.push_back({"vera_" + font.stem().string() + "_kr_7", font.string(), {"-kr", "-7"}});
  }
  for (const char* encoding : {"ec", "texnansx", "8r", "qx", "7t", "funky"}) {
    const std::string file = std::string(encoding) + ".enc";
    all.push_back({std::string("dejavusans_") + encoding, kDejaVuSans, {"-e", file}});
    all.push_back({std::string("latinmodern_") + encoding, kLatinModern, {"-e", file}});
  }
  all.push_back(
      {"dejavuserif_ec_s_a_d", kDejaVuSerif, {"-s9000", "-a-40", "-d25", "-e", "ec.enc"}});
  all.push_back({"dejavuserif_ec_7", kDejaVuSerif, {"-7", "-e", "ec.enc"}});
  all.push_back({"carlito_ec", kCarlito, {"-e", "ec.enc"}});
  all.push_back({"carlito_texnansx_i", kCarlito, {"-i", "-e", "texnansx.enc"}});
  all.push_back({"pagella_ec", kPagella, {"-e", "ec.enc"}});
  all.push_back({"pagella_8r_a_d", kPagella, {"-a120", "-d-80", "-e", "8r.enc"}});
  all.push_back({"vera_ec_from_the_encoding_road", kSample.string(), {"-e", "ec.enc"}});
  return all;
}

std::string missingFor(const Case& c) {
  if (support::findProgram("pltotf").empty()) return "pltotf is not on PATH";
  if (!fs::exists(c.font)) return "the font " + c.font + " is not installed";
  for (std::size_t i = 0; i + 1 < c.options.size(); ++i) {
    if (c.options[i] != "-e") continue;
    const support::Run found = support::runProgram("kpsewhich", {c.options[i + 1]}, ".");
    if (found.status != 0) return "kpsewhich does not find " + c.options[i + 1];
  }
  return "";
}

std::vector<std::string> withFont(std::vector<std::string> options, const std::string& font) {
  options.insert(options.begin(), "-q");
  options.push_back(font);
  return options;
}

class TfmFiles : public ::testing::TestWithParam<Case> {};

TEST_P(TfmFiles, ArePltotfsOfThePlFileWithItsNotes) {
  const Case& c = GetParam();
  REQUIRE_PRESENT(missingFor(c));
  const std::string stem = fs::path(c.font).stem().string();
  const support::TempDir plain;
  const support::Run without = support::runOrvale(withFont(c.options, c.font), plain.path);
  ASSERT_EQ(without.status, 0) << without.err;
  std::vector<std::string> options = c.options;
  options.insert(options.begin(), "-t");
  const support::TempDir dir;
  const support::Run with = support::runOrvale(withFont(options, c.font), dir.path);
  ASSERT_EQ(with.status, 0) << with.err;

  EXPECT_TRUE(dir.read(stem + ".pl") == plain.read(stem + ".pl")) << "-t changed the PL file";
  EXPECT_EQ(with.out, without.out);
  const support::Run pltotf = support::runProgram("pltotf", {stem + ".pl", "pltotf.tfm"}, dir.path);
  ASSERT_EQ(pltotf.status, 0) << pltotf.out << pltotf.err;
  const std::string tfm = dir.read(stem + ".tfm");
  EXPECT_FALSE(tfm.empty());
  EXPECT_TRUE(tfm == dir.read("pltotf.tfm")) << "the TFM file is not pltotf's";
  std::string notes;
  for (const std::string& line : support::lines(pltotf.out + pltotf.err)) {
    notes += c.font + ": " + line + "\n";
  }
  EXPECT_EQ(with.err, without.err + notes);
}

INSTANTIATE_TEST_SUITE_P(Fonts, TfmFiles, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return param.param.name;
                         });

// --- the command line around the TFM file --------------------------------------------------------

fixture::Bytes smallFont(const char* family) {
  fixture::FontRecipe font;
  font.names = {{0, "Copyright test"}, {1, family}};
  font.addGlyph('A', 1366, 0, 1409);
  font.addGlyph('V', 1366, -20, 1409);
  font.kern = std::vector<fixture::KernSubtable>{{0x0001, {{1, 2, -80}}, {}, std::nullopt}};
  return font.build();
}

// More kerning pairs than a TFM file has room for: 200 glyphs on codes 32 to 231, each kerned
// with every other, in 100 amounts.
fixture::Bytes overfullFont() {
  fixture::FontRecipe font;
  for (int code = 32; code < 232; ++code) font.addGlyph(code, 600, 0, 700);
  std::vector<fixture::KernPair> pairs;
  for (std::uint16_t left = 1; left <= 200; ++left) {
    for (std::uint16_t right = 1; right <= 200; ++right) {
      pairs.push_back({left, right, static_cast<std::int16_t>(-1 - (left + right) % 100)});
    }
  }
  font.kern = std::vector<fixture::KernSubtable>{{0x0001, pairs, {}, std::nullopt}};
  return font.build();
}

// A font at the TFM file's limits: all 256 codes (a byte map holds 255 glyphs besides .notdef,
// so the last code has the first code's glyph), 255 widths, 255 heights and depths (more than its
// tables hold), and with -kr 30,625 kerns, most programs starting past step 255.
fixture::Bytes fullFont() {
  fixture::FontRecipe font;
  for (int code = 0; code < 255; ++code) {
    font.addGlyph(code, static_cast<std::uint16_t>(500 + code), static_cast<std::int16_t>(-code),
                  static_cast<std::int16_t>(600 + code));
  }
  font.codeToGlyph[255] = 1;
  std::vector<fixture::KernPair> pairs;
  for (std::uint16_t left = 1; left <= 175; ++left) {
    for (std::uint16_t right = 1; right <= 175; ++right) {
      pairs.push_back({left, right, static_cast<std::int16_t>(-1 - (7 * left + right) % 100)});
    }
  }
  font.kern = std::vector<fixture::KernSubtable>{{0x0001, pairs, {}, std::nullopt}};
  return font.build();
}

TEST(TfmOption, BuiltFontAtTheLimitsGetsPltotfsTfmFile) {
  REQUIRE_PRESENT(support::findProgram("pltotf").empty() ? "pltotf is not on PATH" : "");
  const support::TempDir dir;
  dir.write("full.ttf", fullFont());
  const support::Run run = support::runOrvale({"-q", "-t", "-kr", "full.ttf"}, dir.path);
  ASSERT_EQ(run.status, 0) << run.err;
  const support::Run pltotf = support::runProgram("pltotf", {"full.pl", "ref.tfm"}, dir.path);
  ASSERT_EQ(pltotf.status, 0) << pltotf.out << pltotf.err;
  const std::string tfm = dir.read("full.tfm");
  EXPECT_TRUE(tfm == dir.read("ref.tfm"));
  // 256 characters, 256 widths with the zero word, past 31,000 words in all.
  ASSERT_GT(tfm.size(), 4u * 31000);
  EXPECT_EQ(tfm.substr(4, 4), std::string("\0\0\0\xff", 4));
  EXPECT_EQ(tfm.substr(8, 2), std::string("\x01\x00", 2));
  std::string notes;
  for (const std::string& line : support::lines(pltotf.out + pltotf.err)) {
    notes += "full.ttf: " + line + "\n";
  }
  EXPECT_NE(notes.find("heights"), std::string::npos);
  EXPECT_EQ(run.err, "full.ttf: More than 256 kerning data in Kerning Table.\n" + notes);
}

TEST(TfmOption, WritesATfmFileForEachFontAndSaysSo) {
  const support::TempDir dir;
  dir.write("one.ttf", smallFont("One Sans"));
  dir.write("two.ttf", smallFont("Two Sans"));
  const support::Run run = support::runOrvale({"-t", "one.ttf", "two.ttf"}, dir.path);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* stem : {"one", "two"}) {
    const std::string made =
        std::string("File `") + stem + ".pl' was made.\nFile `" + stem + ".tfm' was made.\n\n";
    EXPECT_NE(run.err.find(made), std::string::npos) << run.err;
  }
  EXPECT_EQ(dir.listing(), (std::vector<std::string>{"one.pl", "one.tfm", "one.ttf", "two.pl",
                                                     "two.tfm", "two.ttf"}));
  // The header says which font: the family, upper-cased as pltotf stores it.
  EXPECT_NE(dir.read("two.tfm").find("TWO SANS"), std::string::npos);
  // Made as the PL file is made, with the permissions the umask leaves.
  struct stat pl;
  struct stat tfm;
  ASSERT_EQ(stat((dir.path / "one.pl").c_str(), &pl), 0);
  ASSERT_EQ(stat((dir.path / "one.tfm").c_str(), &tfm), 0);
  EXPECT_EQ(tfm.st_mode, pl.st_mode);
}

TEST(TfmOption, ReplacesATfmFileThatIsThere) {
  REQUIRE_PRESENT(support::findProgram("pltotf").empty() ? "pltotf is not on PATH" : "");
  const support::TempDir dir;
  dir.write("one.ttf", smallFont("One Sans"));
  dir.write("one.tfm", std::string("an old TFM file"));
  ASSERT_EQ(support::runOrvale({"-q", "-t", "one.ttf"}, dir.path).status, 0);
  ASSERT_EQ(support::runProgram("pltotf", {"one.pl", "ref.tfm"}, dir.path).status, 0);
  EXPECT_TRUE(dir.read("one.tfm") == dir.read("ref.tfm"));
}

TEST(TfmOption, GoesWithTheMapLine) {
  REQUIRE_PRESENT(fs::exists(kDejaVuSans) ? "" : std::string(kDejaVuSans) + " is not installed");
  const support::TempDir dir;
  const support::Run plain =
      support::runOrvale({"-q", "-m", "-e", "ec.enc", kDejaVuSans}, dir.path);
  const support::Run run =
      support::runOrvale({"-q", "-m", "-t", "-e", "ec.enc", kDejaVuSans}, dir.path);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, plain.out);
  EXPECT_EQ(dir.listing(),
            (std::vector<std::string>{"DejaVuSans.enc", "DejaVuSans.pl", "DejaVuSans.tfm"}));
}

// The font's files are made together or not at all: a TFM file that cannot be written leaves
// the PL file that stood under its name as it was, and the run stops.
TEST(TfmOption, ATfmFileThatCannotBeWrittenStopsTheRunAndLeavesNoFile) {
  const support::TempDir dir;
  dir.write("one.ttf", smallFont("One Sans"));
  dir.write("two.ttf", smallFont("Two Sans"));
  dir.write("one.pl", std::string("an old PL file"));
  fs::create_directory(dir.path / "one.tfm");
  const support::Run run = support::runOrvale({"-q", "-t", "one.ttf", "two.ttf"}, dir.path);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "one.tfm: Is a directory\none.tfm could not be made because of error(s).\n");
  EXPECT_EQ(dir.listing(), (std::vector<std::string>{"one.pl", "one.tfm", "one.ttf", "two.ttf"}));
  EXPECT_EQ(dir.read("one.pl"), "an old PL file");
  EXPECT_TRUE(fs::is_empty(dir.path / "one.tfm"));
}

TEST(TfmOption, APlFileTooLargeForATfmFileLeavesNoFile) {
  const support::TempDir dir;
  dir.write("full.ttf", overfullFont());
  const support::Run run = support::runOrvale({"-q", "-kr", "-t", "full.ttf"}, dir.path);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "full.ttf: More than 256 kerning data in Kerning Table.\n"
            "full.ttf: 40000 kerning data with 100 different values are more than a TFM file is "
            "sure to hold: pltotf may refuse the PL file (without `-kr' the strongest are kept).\n"
            "full.tfm: The LIGTABLE has more than 32509 steps, more than a TFM file can hold.\n"
            "full.tfm could not be made because of error(s).\n");
  EXPECT_EQ(dir.listing(), (std::vector<std::string>{"full.ttf"}));
  // pltotf refuses the PL file as well.
  REQUIRE_PRESENT(support::findProgram("pltotf").empty() ? "pltotf is not on PATH" : "");
  ASSERT_EQ(support::runOrvale({"-q", "-kr", "full.ttf"}, dir.path).status, 0);
  EXPECT_NE(support::runProgram("pltotf", {"full.pl", "full.tfm"}, dir.path).status, 0);
}

TEST(TfmOption, MustNotReplaceTheFontOrTheEncodingFile) {
  const fixture::Bytes font = smallFont("One Sans");
  const std::string encoding = road::encodingText({{'A', "A"}});
  struct Refusal {
    const char* title;
    std::vector<std::string> args;
    std::string err;
  };
  const Refusal cases[] = {
      {"the font", {"-t", "-q", "font.tfm"}, "font.tfm: Input and output are the same file.\n"},
      {"the encoding file",
       {"-t", "-q", "-e", "one.tfm", "one.ttf"},
       "one.ttf: Input and output are the same file.\n"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.title);
    const support::TempDir dir;
    dir.write("font.tfm", font);
    dir.write("one.ttf", font);
    dir.write("one.tfm", encoding);
    const std::vector<std::string> before = dir.listing();
    const support::Run run = support::runOrvale(c.args, dir.path);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(dir.listing(), before);
    EXPECT_TRUE(dir.read("font.tfm") == std::string(font.begin(), font.end()));
    EXPECT_EQ(dir.read("one.tfm"), encoding);
  }
}

TEST(TfmOption, TakesNoValue) {
  const support::TempDir dir;
  const support::Run run = support::runOrvale({"-tx", "font.ttf"}, dir.path);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "-tx: Unknown flag.\nType `orvale -h' for help.\n");
}

}  // namespace
