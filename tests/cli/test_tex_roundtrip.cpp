// End to end with the TeX tools: the PL files of built fonts and of the Vera fonts go through
// pltotf and back through tftopl, and every character and kern must come back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "pl_file.h"
#include "support.h"

namespace {

using fixture::FontRecipe;
using fixture::KernPair;
using plfile::Kern;
using plfile::PlFile;

// --- the sources --------------------------------------------------------------------------------

// The A/V example.
FontRecipe exampleFont() {
  FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 1366, 0, 1409);
  fontRecipe.addGlyph('V', 1366, 0, 1409);
  fontRecipe.kern = std::vector<fixture::KernSubtable>{{0x0001, {{1, 2, -80}}, {}, std::nullopt}};
  return fontRecipe;
}

// Both code notations, codes from 128 on, parentheses, two codes on one glyph on both sides,
// zero values, pairs without a right code (one code gets no group), a large value, and 20
// heights and depths (more than a TFM file holds).
FontRecipe mixedFont() {
  FontRecipe fontRecipe;
  fontRecipe.head.unitsPerEm = 1000;
  const int codes[] = {'A', 'V', '(', ')', ' ', 'a', 200, 130, 'T', 'o',
                       '.', 'y', 'L', '-', 'W', 'e', '1', 250, 'Q', 'x'};
  for (int i = 0; i < 20; ++i) {
    fontRecipe.addGlyph(codes[i], static_cast<std::uint16_t>(400 + 13 * i),
                        static_cast<std::int16_t>(-7 * i), static_cast<std::int16_t>(500 + 17 * i));
  }
  fontRecipe.codeToGlyph[201] = 1;  // a second code on A's glyph
  fontRecipe.codeToGlyph['v'] = 2;  // and on V's
  fontRecipe.codeToGlyph[131] = 8;  // and on 130's
  const std::vector<KernPair> pairs = {
      {1, 2, -80},  {2, 1, -75},   {3, 6, 20},    {4, 3, -15},     {5, 9, 0},    {6, 2, -30},
      {7, 1, -45},  {8, 2, -55},   {8, 7, -60},   {9, 10, -90},    {9, 11, -91}, {9, 12, -92},
      {10, 60, -5}, {10, 9, -40},  {11, 60, -5},  {12, 9, -70},    {13, 2, 10},  {14, 0, -10},
      {15, 14, 0},  {16, 17, -25}, {17, 16, -26}, {18, 19, -3000}, {19, 20, 12}, {20, 18, -1},
  };
  fontRecipe.kern = std::vector<fixture::KernSubtable>{{0x0001, pairs, {}, std::nullopt}};
  return fontRecipe;
}

// Over 256 entries with many ties: the sorted mode drops some, the streamed mode warns.
FontRecipe manyPairsFont() {
  FontRecipe fontRecipe;
  fontRecipe.head.unitsPerEm = 1000;
  for (int glyph = 1; glyph <= 40; ++glyph) {
    fontRecipe.addGlyph(glyph < 20 ? 64 + glyph : 140 + glyph, 600,
                        static_cast<std::int16_t>(-glyph), static_cast<std::int16_t>(600 + glyph));
  }
  std::vector<KernPair> pairs;
  for (int k = 0; k < 900; ++k) {
    const int magnitude = ((k * 13) % 6) * 20;
    pairs.push_back({static_cast<std::uint16_t>(1 + (k * 7 + k / 40) % 40),
                     static_cast<std::uint16_t>(1 + (k * 11 + k / 9) % 40),
                     static_cast<std::int16_t>(k % 3 == 0 ? magnitude : -magnitude)});
  }
  fontRecipe.kern = std::vector<fixture::KernSubtable>{{0x0001, pairs, {}, std::nullopt}};
  return fontRecipe;
}

struct BuiltSource {
  const char* name;
  FontRecipe (*font)();
};
const BuiltSource kBuiltSources[] = {
    {"example", exampleFont}, {"mixed", mixedFont}, {"many", manyPairsFont}};

// --- the round trip -------------------------------------------------------------------------

bool toolsPresent() {
  return !support::findProgram("pltotf").empty() && !support::findProgram("tftopl").empty();
}

// The option sets every source is converted with.
std::vector<std::vector<std::string>> optionSets() {
  std::vector<std::vector<std::string>> sets;
  for (const char* info : {"", "-i"}) {
    for (const char* bits : {"", "-7"}) {
      for (const char* mode : {"-kc", "-kr"}) {
        std::vector<std::string> set;
        for (const char* option : {info, bits, mode}) {
          if (*option != '\0') set.push_back(option);
        }
        sets.push_back(set);
      }
    }
  }
  return sets;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Converts the font with the options, has pltotf make a TFM file of the PL file and tftopl a PL
// file of that, and compares the two PL files.
void roundTrip(const support::TempDir& dir, const std::string& input, const std::string& base,
               std::vector<std::string> options, bool hasKerns) {
  SCOPED_TRACE("orvale " + joined(options) + " " + input);
  options.push_back(input);
  const support::Run made = support::runOrvale(options, dir.path);
  ASSERT_EQ(made.status, 0) << made.err;

  const support::Run tfm = support::runProgram("pltotf", {base + ".pl", base + ".tfm"}, dir.path);
  ASSERT_EQ(tfm.status, 0) << tfm.out << tfm.err;
  double heightRounding = 0;
  double depthRounding = 0;
  const std::regex note(R"(I had to round some (heights|depths) by ([0-9.]+) units\.)");
  for (const std::string& line : support::lines(tfm.out + tfm.err)) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, note)) << "pltotf says: " << line;
    (match[1] == "heights" ? heightRounding : depthRounding) = std::stod(match[2]);
  }

  const support::Run back =
      support::runProgram("tftopl", {base + ".tfm", base + "-back.pl"}, dir.path);
  ASSERT_EQ(back.status, 0) << back.out << back.err;
  EXPECT_EQ(back.out + back.err, "");

  const PlFile original = plfile::parsePl(dir.read(base + ".pl"));
  const PlFile returned = plfile::parsePl(dir.read(base + "-back.pl"));
  ASSERT_EQ(original.error, "");
  ASSERT_EQ(returned.error, "");
  // The byte road makes no ligatures and no boundary label.
  for (const PlFile* pl : {&original, &returned}) {
    EXPECT_EQ(pl->ligCount, 0u);
    EXPECT_EQ(pl->kerns.count(plfile::kBoundaryLabel), 0u);
  }
  ASSERT_FALSE(original.chars.empty());
  if (hasKerns) {
    ASSERT_GT(original.krnCount, 0u);
  }

  for (const auto& [code, ch] : original.chars) {
    const auto it = returned.chars.find(code);
    ASSERT_TRUE(it != returned.chars.end()) << "character " << code << " did not come back";
    EXPECT_NEAR(it->second.width, ch.width, 1e-5) << "width of " << code;
    EXPECT_NEAR(it->second.height, ch.height, heightRounding + 1e-5) << "height of " << code;
    EXPECT_NEAR(it->second.depth, ch.depth, depthRounding + 1e-5) << "depth of " << code;
  }
  EXPECT_EQ(returned.chars.size(), original.chars.size());

  // Every kern of a label comes back for that label, and no label gains a kern.
  auto covers = [](const std::map<int, std::vector<Kern>>& from,
                   const std::map<int, std::vector<Kern>>& in, const char* what) {
    for (const auto& [label, kerns] : from) {
      for (const Kern& kern : kerns) {
        bool found = false;
        const auto it = in.find(label);
        if (it != in.end()) {
          for (const Kern& other : it->second) {
            found = found ||
                    (other.right == kern.right && std::fabs(other.amount - kern.amount) <= 1e-5);
          }
        }
        EXPECT_TRUE(found) << what << ": label " << label << ", right " << kern.right << ", "
                           << kern.amount;
      }
    }
  };
  covers(original.kerns, returned.kerns, "lost");
  covers(returned.kerns, original.kerns, "gained");
}

// Whether the font's table directory lists a kern table.
bool hasKernTable(const std::filesystem::path& font) {
  const std::string bytes = support::readFile(font);
  if (bytes.size() < 12) return false;
  const std::size_t tables =
      static_cast<unsigned char>(bytes[4]) * 256u + static_cast<unsigned char>(bytes[5]);
  for (std::size_t i = 0; i < tables && 12 + 16 * i + 4 <= bytes.size(); ++i) {
    if (bytes.compare(12 + 16 * i, 4, "kern") == 0) return true;
  }
  return false;
}

void requireTools() {
  if (toolsPresent()) return;
  if (support::inCi()) FAIL() << "pltotf and tftopl are needed";
  GTEST_SKIP() << "pltotf or tftopl is not installed";
}

void PrintTo(const BuiltSource& source, std::ostream* out) { *out << source.name; }

class TexRoundTripBuilt : public testing::TestWithParam<BuiltSource> {};

TEST_P(TexRoundTripBuilt, PltotfAcceptsAndTftoplGivesEverythingBack) {
  requireTools();
  if (IsSkipped() || HasFatalFailure()) return;
  const support::TempDir dir;
  const std::string base = GetParam().name;
  dir.write(base + ".ttf", GetParam().font().build());
  for (const std::vector<std::string>& options : optionSets()) {
    roundTrip(dir, base + ".ttf", base, options, true);
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, TexRoundTripBuilt, testing::ValuesIn(kBuiltSources),
                         [](const testing::TestParamInfo<BuiltSource>& param) {
                           return std::string(param.param.name);
                         });

class TexRoundTripVera : public testing::TestWithParam<std::filesystem::path> {};

TEST_P(TexRoundTripVera, PltotfAcceptsAndTftoplGivesEverythingBack) {
  requireTools();
  if (IsSkipped() || HasFatalFailure()) return;
  const support::TempDir dir;
  const std::filesystem::path& font = GetParam();
  for (const std::vector<std::string>& options : optionSets()) {
    roundTrip(dir, font.string(), font.stem().string(), options, hasKernTable(font));
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, TexRoundTripVera, testing::ValuesIn(support::veraFonts()),
                         [](const testing::TestParamInfo<std::filesystem::path>& param) {
                           return param.param.stem().string();
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TexRoundTripVera);

TEST(TexRoundTrip, VeraFontsAreInstalled) {
  if (support::veraFonts().empty()) {
    if (support::inCi()) FAIL() << "the Vera fonts are needed";
    GTEST_SKIP() << "the Vera fonts are not installed";
  }
  EXPECT_EQ(support::veraFonts().size(), 10u);
}

}  // namespace
