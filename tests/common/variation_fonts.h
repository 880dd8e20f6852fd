// The built variable fonts that several tests read: one for each kind of gvar data, and one
// with HVAR, MVAR and the wght, wdth and slnt axes. Each function gives the plain values, which a
// test may change before it builds the font.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cff_builder.h"
#include "variation_builder.h"

namespace var_fonts {

var_fixture::GlyphRecipe outline(std::uint16_t advance, std::vector<var_fixture::Contour> contours);
var_fixture::GlyphRecipe composite(std::uint16_t advance,
                                   std::vector<var_fixture::ComponentRecipe> components);
var_fixture::GlyphRecipe space(std::uint16_t advance);

// A weight axis from 100 to 900 (default 400) with instances at 100, 400 and 900.
var_fixture::VarFontRecipe weightFont();

// Every point listed (no point numbers), peaks embedded; composites among them (a scaled, a
// slanted and a nested one, word-sized offsets).
var_fixture::VarFontRecipe embeddedPeaks();
// Two axes, shared peaks and shared point numbers, and private lists that leave points to IUP:
// a contour with two listed points, one with one, one with none; reference points with one
// coordinate in common; unlisted points beyond both references; the left phantom point moved.
var_fixture::VarFontRecipe sharedTuplesAndInferredPoints();
// A 300-point glyph: more than 128 listed points (a two-byte count, runs split), point numbers
// 296 apart (word runs), deltas of every size, intermediate regions; long gvar offsets and a
// long loca.
var_fixture::VarFontRecipe intermediateRegionsAndWords();
// sharedTuplesAndInferredPoints with avar bending the weight axis (identity map for width).
var_fixture::VarFontRecipe bentAxes();
// wght, wdth and slnt; HVAR (a format-1 map of 3-byte entries over a store with 32-bit deltas)
// whose deltas equal gvar's phantom point deltas, so that both readers of advances agree; MVAR
// for the x-height, cap height, underline, strikeout and typographic ascender.
var_fixture::VarFontRecipe metricsFont();

// A variable font with CFF2 outlines (sfnt OTTO): wght and wdth (avar bending wght), three
// named instances; glyphs .notdef, A (blends in moveto and lines, vsindex 0), B (curves whose
// extremes move, a vsindex of four regions, two of them intermediate), C (its blends in a
// local subroutine), D (in a second Font DICT whose Private DICT sets vsindex 1, through a global
// subroutine; FDSelect format 3, or 4 with format4), and a space; HVAR for the advances
// (implicit map).
struct Cff2FontRecipe {
  var_fixture::VarFontRecipe recipe;  // all but the outlines
  fixture::cff::Cff2Recipe cff2;
  std::vector<fixture::Table> tables() const;
  fixture::Bytes build() const;
};
Cff2FontRecipe cff2Font(bool format4 = false);

// Each of the fonts above with three named instances (or the default) and locations between.
struct FontCase {
  const char* name;
  var_fixture::VarFontRecipe (*recipe)();
  std::vector<std::string> locations;  // as "wght=700,wdth=90"
};
const std::vector<FontCase>& builtFontCases();
std::string fontCaseName(const testing::TestParamInfo<FontCase>& info);

}  // namespace var_fonts
