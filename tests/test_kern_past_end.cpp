// A kern table whose pair count runs past the end of the file.
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

using fixture::FontSpec;

struct KernModeCase {
  const char* name;
  std::int16_t kernMode;
};

class KerningPairCountPastEndOfFile : public testing::TestWithParam<KernModeCase> {};

// Every code is mapped, half to each of two glyphs, and the kern table ends the file. A pair
// count of 65535 leaves all but two pairs past the end, where they read as all ones and match no
// code: the LIGTABLE must be the one of the true count. (The passes over the pairs stop at the
// end of the file; the benchmark and the fuzzer's timeout watch the time this saves.)
TEST_P(KerningPairCountPastEndOfFile, GivesTheTableOfTheTrueCount) {
  FontSpec fontSpec;
  const int left = fontSpec.addGlyph('A', 1366, 0, 1409);
  const int right = fontSpec.addGlyph('V', 1366, 0, 1409);
  for (int code = 0; code < 256; ++code) fontSpec.codeToGlyph[code] = code % 2 == 0 ? left : right;
  const std::vector<fixture::KernPair> pairs = {
      {static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(right), -80},
      {static_cast<std::uint16_t>(right), static_cast<std::uint16_t>(left), 40}};
  fontSpec.kern = std::vector<fixture::KernSubtable>{{0x0001, pairs, {}, std::nullopt}};
  const fixture::Bytes trueCount = fontSpec.build();
  fontSpec.kern->front().nPairs = 65535;
  const fixture::Bytes pastTheEnd = fontSpec.build();
  ASSERT_EQ(fontSpec.tables().back().tag, "kern");

  support::Settings settings;
  settings.kernMode = GetParam().kernMode;
  const support::Conversion expected = support::convert(trueCount, settings);
  ASSERT_EQ(expected.result, 0) << expected.console;
  ASSERT_NE(expected.pl.find("(LIGTABLE\n  (LABEL H 00)\n"), std::string::npos) << expected.pl;

  const support::Conversion damaged = support::convert(pastTheEnd, settings);
  EXPECT_EQ(damaged.result, expected.result);
  EXPECT_EQ(damaged.pl, expected.pl);
  EXPECT_EQ(damaged.console, expected.console);
}

const KernModeCase kKernModes[] = {{"Sorted", 1}, {"Streamed", 0}};
INSTANTIATE_TEST_SUITE_P(Modes, KerningPairCountPastEndOfFile, testing::ValuesIn(kKernModes),
                         [](const testing::TestParamInfo<KernModeCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
