#include "code_characters.h"

#include <filesystem>
#include <sstream>

#include "support.h"

namespace oracle {

bool CodeCharacters::removed(const std::string& left, const std::string& right) const {
  for (const auto& [l, r] : removals) {
    if ((l == "*" || l == left) && (r == "*" || r == right)) return true;
  }
  return false;
}

CodeCharacters codeCharacters(const std::string& font, const std::string& encoding) {
  namespace fs = std::filesystem;
  const support::Run run = support::runProgram(
      "/usr/bin/python3",
      {(fs::path(ORVALE_SOURCE_DIR) / "tests/scripts/code_characters.py").string(), font, encoding},
      fs::current_path());
  CodeCharacters result;
  if (run.status != 0) {
    result.error =
        "code_characters.py failed (status " + std::to_string(run.status) + "): " + run.err;
    return result;
  }
  std::istringstream lines(run.out);
  std::string kind;
  while (lines >> kind) {
    if (kind == "code") {
      int code = 0;
      CodeCharacter entry;
      lines >> code >> entry.name >> entry.glyph >> entry.character;
      result.codes[code] = entry;
    } else if (kind == "remove") {
      std::string left, right;
      lines >> left >> right;
      result.removals.emplace_back(left, right);
    }
  }
  return result;
}

}  // namespace oracle
