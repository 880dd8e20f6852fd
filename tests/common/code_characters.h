// What fontTools finds for each code of an encoding in a font (tests/scripts/code_characters.py):
// the code's glyph name, its glyph and a character that maps to that glyph, and the encoding's
// kern removals. The oracle of the tests that compare kerns and substitutions with HarfBuzz.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace oracle {

struct CodeCharacter {
  std::string name;
  int glyph = -1;
  int character = -1;  // -1: no character maps to the glyph
};

struct CodeCharacters {
  std::string error;  // not empty when the script failed: its status and standard error
  std::map<int, CodeCharacter> codes;
  std::vector<std::pair<std::string, std::string>> removals;  // "*" stands for every name

  // True when a kern removal of the encoding ({} in its LIGKERN rules) takes left then right.
  bool removed(const std::string& left, const std::string& right) const;
};

CodeCharacters codeCharacters(const std::string& font, const std::string& encoding);

}  // namespace oracle
