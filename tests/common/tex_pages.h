// Helpers of the tests that set pages with TeX and read the PDF files back: what is missing to
// run them, the text of a PDF file made comparable, and the lines of a log that tell of trouble
// with fonts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support.h"

namespace texpages {

// What is missing for a test: a program not on PATH, a font file or a TeX format; empty when
// nothing is.
inline std::string missingThing(const std::vector<std::string>& programs,
                                const std::vector<std::string>& fonts = {},
                                const std::vector<std::string>& formats = {}) {
  for (const std::string& program : programs) {
    if (support::findProgram(program).empty()) return program + " is not on PATH";
  }
  for (const std::string& font : fonts) {
    if (!std::filesystem::exists(font)) return font + " is not installed";
  }
  // A format is named engine/progname, as kpsewhich looks for it.
  for (const std::string& format : formats) {
    const std::size_t slash = format.find('/');
    const std::string engine = format.substr(0, slash);
    const std::string progname = format.substr(slash + 1);
    if (support::findProgram("kpsewhich").empty()) return "kpsewhich is not on PATH";
    const support::Run found = support::runProgram(
        "kpsewhich", {"-engine=" + engine, "-progname=" + progname, progname + ".fmt"}, ".");
    if (found.out.empty()) return "the TeX format " + progname + ".fmt is not installed";
  }
  return "";
}

// Skips the test (fails it in CI) when missingThing of the arguments names something.
#define REQUIRE_ALL(...) REQUIRE_PRESENT(texpages::missingThing(__VA_ARGS__))

// One run of a script of examples/ with the built program, in a fresh directory: bash SCRIPT OUT
// with WORKDIR set, so that out/ holds what the script copies out and work/ everything it made on
// the way (the logs among them).
struct ExampleRun {
  explicit ExampleRun(const std::string& script) : run(runScript(dir, script)) {}

  // The path of a file in out/.
  std::string out(const std::string& name) const { return (dir.path / "out" / name).string(); }
  // The text of a file in work/.
  std::string work(const std::string& name) const {
    return support::readFile(dir.path / "work" / name);
  }
  // The names in out/, sorted.
  std::vector<std::string> outNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path / "out")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  support::TempDir dir;
  support::Run run;

 private:
  static support::Run runScript(const support::TempDir& dir, const std::string& script) {
    std::filesystem::create_directory(dir.path / "out");
    const std::filesystem::path source = ORVALE_SOURCE_DIR;
    return support::runProgram(
        "env",
        {"ORVALE=" + support::orvaleBinary(), "WORKDIR=" + (dir.path / "work").string(), "bash",
         (source / "examples" / script).string(), (dir.path / "out").string()},
        dir.path);
  }
};

inline std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The text with every run of white space made one blank, and the ligature characters ff, fi,
// fl, ffi and ffl (U+FB00 to U+FB04) spelt out.
inline std::string plainText(const std::string& text) {
  const std::vector<std::pair<std::string, std::string>> ligatures = {
      {"\uFB00", "ff"}, {"\uFB01", "fi"}, {"\uFB02", "fl"}, {"\uFB03", "ffi"}, {"\uFB04", "ffl"}};
  std::string spelt = text;
  for (const auto& [character, letters] : ligatures) {
    for (std::size_t at = spelt.find(character); at != std::string::npos;
         at = spelt.find(character, at)) {
      spelt.replace(at, character.size(), letters);
    }
  }
  std::string result;
  for (const char c : spelt) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!result.empty() && result.back() != ' ') result += ' ';
    } else {
      result += c;
    }
  }
  if (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

// The lines of a TeX log or console text that tell of trouble with fonts or glyphs.
inline std::vector<std::string> fontTrouble(const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& line : support::lines(text)) {
    const std::string lower = lowerCase(line);
    for (const char* bad :
         {"warning", "not found", "undefined", "missing character", "overfull", "underfull"}) {
      if (lower.find(bad) != std::string::npos) {
        found.push_back(line);
        break;
      }
    }
  }
  return found;
}

}  // namespace texpages
