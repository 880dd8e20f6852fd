// Glyph names that stand for ligatures of characters: parts joined by "_", and the Latin
// ligatures and digraphs of Unicode, whose decompositions are checked against Python's
// unicodedata.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "enc/ligature_names.h"
#include "support.h"

namespace {

std::vector<std::uint32_t> charactersOf(const std::string& name) {
  std::uint32_t characters[orvale::kLigatureCharacterMax] = {};
  const int count = orvale::ligatureCharacters(name.c_str(), characters);
  return std::vector<std::uint32_t>(characters, characters + count);
}

TEST(LigatureNames, PartsJoinedByUnderscoresAndNamesOfLigatures) {
  const std::vector<std::pair<std::string, std::vector<std::uint32_t>>> cases = {
      {"f_f_i", {'f', 'f', 'i'}},
      {"f_i.liga", {'f', 'i'}},  // the suffix is dropped
      {"T_h", {'T', 'h'}},
      {"uni0066_uni006C", {'f', 'l'}},  // parts of the uni form
      {"a_acutecomb", {'a', 0x0301}},
      {"fi", {'f', 'i'}},  // U+FB01 by the glyph list
      {"ffl", {'f', 'f', 'l'}},
      {"uniFB00", {'f', 'f'}},
      {"fi.alt", {'f', 'i'}},
      {"IJ", {'I', 'J'}},
      {"f", {}},  // one character
      {"a.sc", {}},
      {"f_", {}},  // an empty part
      {"_f_i", {}},
      {"f_nosuchname", {}},
      {"germandbls", {}},         // no compatibility decomposition
      {"f_f_f_f_f_f_f_f_f", {}},  // more parts than are kept
      {"", {}},
  };
  for (const auto& [name, characters] : cases) {
    EXPECT_EQ(charactersOf(name), characters) << name;
  }
}

// Every character of the ranges the table covers, by its uniXXXX name, against the
// compatibility decomposition Python's unicodedata gives (none where it has no <compat> one of
// two or more characters).
TEST(LigatureNames, TheTableIsUnicodesDecompositions) {
  const char* const script =
      "import unicodedata\n"
      "for r in ((0x0100, 0x024F), (0xFB00, 0xFB17)):\n"
      "    for c in range(r[0], r[1] + 1):\n"
      "        d = unicodedata.decomposition(chr(c)).split()\n"
      "        parts = d[1:] if d and d[0] == '<compat>' and len(d) > 2 else []\n"
      "        print('%04X' % c, ' '.join(parts))\n";
  const support::Run run = support::runProgram("/usr/bin/python3", {"-c", script}, ".");
  ASSERT_EQ(run.status, 0) << run.err;
  int decomposed = 0;
  for (const std::string& line : support::lines(run.out)) {
    std::istringstream in(line);
    std::string code;
    in >> code;
    std::vector<std::uint32_t> expected;
    std::string part;
    while (in >> part)
      expected.push_back(static_cast<std::uint32_t>(std::stoul(part, nullptr, 16)));
    EXPECT_EQ(charactersOf("uni" + code), expected) << "U+" << code;
    decomposed += !expected.empty();
  }
  EXPECT_EQ(decomposed, 29);
}

}  // namespace
