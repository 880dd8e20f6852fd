/*
 * Compares a PL file's characters and kerns with values from two independent sources. An encoding
 * and a location go to a Python script, whose text records fontToolsCodes parses into a map by
 * code, and characterDifferences sets that map against the PL's own. The kern check instead shapes
 * each usable pair of codes with HarfBuzz and compares the change in advance. Both comparisons
 * return counts and problem strings and assert nothing, so the calling test has to look at the
 * error field, the problems and the counts.
 */
#include "instance_checks.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "code_characters.h"
#include "harfbuzz_shaper.h"
#include "support.h"

namespace instcheck {

namespace fs = std::filesystem;

// The vector always has 256 entries, with /.notdef where no glyph belongs. With glyphCount 4,
// codes 0x41 to 0x43 stand for glyphs 1 to 3 and become /uni0041 to /uni0043.
std::string builtFontEncoding(int glyphCount) {
  std::string text = "/TestEncoding [\n";
  for (int code = 0; code < 256; ++code) {
    const int glyph = code - 0x40;
    if (glyph >= 1 && glyph < glyphCount) {
      char name[16];
      std::snprintf(name, sizeof name, "/uni%04X\n", 0x40 + glyph);
      text += name;
    } else {
      text += "/.notdef\n";
    }
  }
  return text + "] def\n";
}

// Replaces the settings already there; an empty location leaves none. Each item needs a
// four-character tag, one separator and an integer: "wght=700" gives the tag 0x77676874 and 700,
// read from position 5 on.
void setLocation(orvale::Settings& settings, const std::string& location) {
  settings.axisSettingCount = 0;
  std::stringstream items(location);
  std::string item;
  while (std::getline(items, item, ',')) {
    std::uint32_t tag = 0;
    // The first character ends in the highest byte. The cast keeps a char of 0x80 or more from
    // being sign-extended over the bytes already packed.
    for (std::size_t i = 0; i < 4; ++i) tag = (tag << 8) | static_cast<unsigned char>(item[i]);
    settings.axisSettings[settings.axisSettingCount++] =
        orvale::AxisSetting{tag, std::stoi(item.substr(5))};
  }
}

FontToolsCodes fontToolsCodes(const fs::path& font, const fs::path& encoding,
                              const std::string& location) {
  FontToolsCodes result;
  const support::Run run = support::runProgram(
      "/usr/bin/python3",
      {(fs::path(ORVALE_SOURCE_DIR) / "tests/scripts/instance_codes.py").string(), font.string(),
       encoding.string(), location},
      fs::current_path());
  if (run.status != 0) {
    result.error = "instance_codes.py failed: " + run.err;
    return result;
  }
  std::istringstream lines(run.out);
  std::string kind;
  // Records are a keyword followed by a fixed number of fields, split at white space, so their
  // order and line breaks do not matter.
  while (lines >> kind) {
    if (kind == "unitsPerEm") {
      lines >> result.unitsPerEm;
    } else if (kind == "code") {
      int code = 0;
      CodeMetrics metrics{};
      lines >> code >> metrics.glyph >> metrics.advance >> metrics.yMax >> metrics.yMin;
      result.codes[code] = metrics;
    } else if (kind == "font") {
      FontValues& values = result.font;
      lines >> values.italicAngle >> values.weightClass >> values.widthClass >>
          values.underlinePosition >> values.underlineThickness;
      values.known = true;
    } else {
      // The number of fields after an unknown keyword is not known, so reading cannot go on to the
      // next record.
      result.error = "unknown record " + kind;
      return result;
    }
  }
  // characterDifferences divides by this value, so a missing or zero one has to be reported here.
  if (result.unitsPerEm <= 0) result.error = "no unitsPerEm";
  return result;
}

std::vector<std::string> characterDifferences(const plfile::PlFile& pl,
                                              const FontToolsCodes& expected, int& compared) {
  std::vector<std::string> problems;
  compared = 0;
  const double units = expected.unitsPerEm;
  // Values are compared as text in the PL's own precision, which needs no tolerance: an advance of
  // 500 at 1000 units per em must read 0.5000000.
  const auto text = [](double value) {
    char out[32];
    std::snprintf(out, sizeof out, "%.7f", value);
    return std::string(out);
  };
  for (const auto& [code, metrics] : expected.codes) {
    const auto at = pl.chars.find(code);
    if (at == pl.chars.end()) {
      problems.push_back("code " + std::to_string(code) + " is not in the PL");
      continue;
    }
    ++compared;
    const std::string width = text(metrics.advance / units);
    // An empty string stands for a height or depth the PL leaves out. A yMin of -200 at 1000 units
    // gives the depth 0.2000000, and a yMin of 0 gives none.
    const std::string height = metrics.yMax > 0 ? text(metrics.yMax / units) : "";
    const std::string depth = metrics.yMin < 0 ? text(-metrics.yMin / units) : "";
    const plfile::Char& ch = at->second;
    if (ch.widthText != width || ch.heightText != height || ch.depthText != depth) {
      problems.push_back("code " + std::to_string(code) + ", glyph " +
                         std::to_string(metrics.glyph) + ": " + ch.widthText + " '" +
                         ch.heightText + "' '" + ch.depthText + "', fontTools " + width + " '" +
                         height + "' '" + depth + "'");
    }
  }
  // The loop above visits fontTools' codes alone, so characters found just in the PL show up
  // through the totals.
  if (pl.chars.size() != expected.codes.size()) {
    problems.push_back("the PL has " + std::to_string(pl.chars.size()) + " characters, fontTools " +
                       std::to_string(expected.codes.size()));
  }
  return problems;
}

KernAgreement kernsAgainstHarfBuzz(const plfile::PlFile& pl, hb_font_t* font,
                                   const fs::path& fontFile, const fs::path& encoding) {
  const oracle::CodeCharacters expected =
      oracle::codeCharacters(fontFile.string(), encoding.string());
  if (!expected.error.empty()) {
    KernAgreement agreement;
    agreement.problems.push_back(expected.error);
    return agreement;
  }
  return kernsAgainstHarfBuzz(pl, font, expected);
}

KernAgreement kernsAgainstHarfBuzz(const plfile::PlFile& pl, hb_font_t* font,
                                   const oracle::CodeCharacters& expected) {
  KernAgreement agreement;
  const std::map<int, oracle::CodeCharacter>& codes = expected.codes;
  hbtest::Shaper shaper(font, "kern");
  const double unitsPerEm = hb_face_get_upem(hb_font_get_face(font));
  for (const auto& [left, leftCode] : codes) {
    std::map<int, double> kerns;
    std::map<int, int> ligs;
    if (pl.kerns.count(left) != 0) {
      for (const plfile::Kern& kern : pl.kerns.at(left)) kerns[kern.right] = kern.amount;
    }
    if (pl.ligs.count(left) != 0) {
      for (const plfile::Lig& lig : pl.ligs.at(left)) ligs[lig.right] = lig.result;
    }
    for (const auto& [right, rightCode] : codes) {
      if (leftCode.character < 0 || rightCode.character < 0) continue;
      if (ligs.count(right) != 0 || expected.removed(leftCode.name, rightCode.name)) continue;
      const hbtest::Shaped shaped =
          shaper.shape({static_cast<hb_codepoint_t>(leftCode.character),
                        static_cast<hb_codepoint_t>(rightCode.character)});
      // A ligature or a substituted glyph has another advance, so the subtraction below would not
      // yield a kern.
      if (shaped.glyphs.size() != 2 || shaped.glyphs[0] != leftCode.glyph ||
          shaped.glyphs[1] != rightCode.glyph) {
        ++agreement.notComparable;
        continue;
      }
      // With an own advance of 600 and a shaped one of 570, the kern is -30. The font's scale must
      // equal its units per em, as hbtest::Font sets it, or the two sides differ in unit.
      const int harfBuzz =
          shaped.advances[0] -
          hb_font_get_glyph_h_advance(font, static_cast<hb_codepoint_t>(leftCode.glyph));
      const auto at = kerns.find(right);
      // The PL's amount is a fraction of the em: -0.03 at 1000 units is -30, and rounding removes
      // what the decimals lost. A pair without a kern counts as 0, so a kern missing from the PL
      // is caught too.
      const int ours =
          at == kerns.end() ? 0 : static_cast<int>(std::lround(at->second * unitsPerEm));
      ++agreement.compared;
      if (harfBuzz != 0) ++agreement.kerned;
      if (ours == harfBuzz) {
        // The list stops at ten problems, but compared less agreeing still gives the full number
        // of disagreements.
        ++agreement.agreeing;
      } else if (agreement.problems.size() < 10) {
        agreement.problems.push_back(leftCode.name + " " + rightCode.name + ": ours " +
                                     std::to_string(ours) + ", HarfBuzz " +
                                     std::to_string(harfBuzz));
      }
    }
  }
  return agreement;
}

}  // namespace instcheck
