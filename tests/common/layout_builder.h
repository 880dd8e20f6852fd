// Builds GDEF, GPOS and GSUB tables for the tests from plain values, and runs the layout module on
// them. Each table is laid out part after part with the offsets a font would have; the offsets of
// the parts are handed back so that a test can damage exactly one of them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "font_builder.h"

namespace layout_fixture {

using fixture::Bytes;

// --- Coverage and ClassDef -----------------------------------------------------------------------

struct GlyphRange {
  std::uint16_t start;
  std::uint16_t end;
  std::uint16_t value;  // the start coverage index (Coverage) or the class (ClassDef)
};

Bytes coverage1(const std::vector<std::uint16_t>& glyphs);
Bytes coverage2(const std::vector<GlyphRange>& ranges);
Bytes classDef1(std::uint16_t startGlyph, const std::vector<std::uint16_t>& classes);
Bytes classDef2(const std::vector<GlyphRange>& ranges);

// --- GPOS pair adjustment ------------------------------------------------------------------------

// ValueFormat bits.
constexpr std::uint16_t kXPlacement = 0x0001;
constexpr std::uint16_t kYPlacement = 0x0002;
constexpr std::uint16_t kXAdvance = 0x0004;
constexpr std::uint16_t kYAdvance = 0x0008;
constexpr std::uint16_t kXPlaDevice = 0x0010;
constexpr std::uint16_t kYPlaDevice = 0x0020;
constexpr std::uint16_t kXAdvDevice = 0x0040;
constexpr std::uint16_t kYAdvDevice = 0x0080;

// The fields of a ValueRecord; a record holds those its format has, in this order, and one more
// 16-bit field (written as 0x5A5A) for each bit of the format above these eight.
struct Value {
  std::int16_t xPlacement = 0;
  std::int16_t yPlacement = 0;
  std::int16_t xAdvance = 0;
  std::int16_t yAdvance = 0;
  std::uint16_t devices[4] = {0, 0, 0, 0};
  // A VariationIndex table (outer, inner index of GDEF's store) for XAdvance: the pair subtable
  // puts it after its other parts and points the record's XAdvDevice at it.
  std::optional<std::pair<int, int>> xAdvanceVariation = std::nullopt;
};
inline Value advance(std::int16_t xAdvance) {
  Value value;
  value.xAdvance = xAdvance;
  return value;
}
Bytes valueRecord(std::uint16_t format, const Value& value);

struct Pair {
  std::uint16_t second;
  Value first;          // valueRecord1
  Value secondValue{};  // valueRecord2
};
struct PairSet {
  std::uint16_t first;
  std::vector<Pair> pairs;
};
// PairPosFormat1 with a coverage of the first glyphs in the order given: of format 1, or of
// format 2 with one range per run of consecutive glyphs.
Bytes pairPos1(const std::vector<PairSet>& sets, std::uint16_t valueFormat1 = kXAdvance,
               std::uint16_t valueFormat2 = 0, bool rangeCoverage = false);

struct PairClasses {
  Bytes coverage;
  Bytes classDef1;  // empty: no ClassDef (offset 0, every glyph class 0)
  Bytes classDef2;
  std::uint16_t class1Count;
  std::uint16_t class2Count;
  std::vector<std::vector<Value>> values;  // [class1][class2]: valueRecord1; missing ones are 0
  std::uint16_t valueFormat1 = kXAdvance;
  std::uint16_t valueFormat2 = 0;
};
Bytes pairPos2(const PairClasses& classes);

// --- GSUB ligature substitution ------------------------------------------------------------------

struct Ligature {
  std::vector<std::uint16_t> components;
  std::uint16_t glyph;
};
// LigatureSubstFormat1: one LigatureSet per first component, in the order the first components
// first appear (give them ascending), each with its ligatures in the order given; the coverage
// is of format 1, or of format 2 with one range per run of consecutive first components.
Bytes ligatureSubst(const std::vector<Ligature>& ligatures, bool rangeCoverage = false);

// The coverage of the glyphs (ascending), of format 1 or of format 2 with one range per run of
// consecutive glyphs.
Bytes coverageOf(const std::vector<std::uint16_t>& glyphs, bool ranges);

// --- GSUB and GPOS -------------------------------------------------------------------------------

struct LangSys {
  std::uint16_t required = 0xFFFF;
  std::vector<std::uint16_t> features;
};
struct Script {
  std::string tag;
  std::optional<LangSys> defaultLangSys;
  std::vector<std::pair<std::string, LangSys>> languages;
};
struct Feature {
  std::string tag;
  std::vector<std::uint16_t> lookups;
};
struct Lookup {
  std::uint16_t type;
  std::uint16_t flag = 0;
  std::vector<Bytes> subtables;
  std::uint16_t markFilteringSet = 0;  // written when the flag has UseMarkFilteringSet (0x10)
  bool extension = false;  // the subtables go behind extension subtables of the table's type
};
// One record of FeatureVariations: its conditions (axis index, F2Dot14 range) and the features it
// gives other lookups there (feature index, lookup indices of the alternate feature table).
struct Condition {
  std::uint16_t axis;
  int minValue;
  int maxValue;
  std::uint16_t format = 1;
};
struct FeatureVariation {
  std::vector<Condition> conditions;
  std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>> substitutions;
};
struct Layout {
  std::vector<Script> scripts;
  std::vector<Feature> features;
  std::vector<Lookup> lookups;
  std::vector<FeatureVariation> featureVariations = {};  // any: the table is of version 1.1
};

// Where the parts of a built table start, from the table's start.
struct LayoutParts {
  std::uint32_t scriptList = 0;
  std::uint32_t featureList = 0;
  std::uint32_t lookupList = 0;
  std::vector<std::uint32_t> script;                  // by script record
  std::vector<std::uint32_t> feature;                 // by feature record
  std::vector<std::uint32_t> lookup;                  // by lookup
  std::vector<std::vector<std::uint32_t>> extension;  // by lookup and subtable
  std::vector<std::vector<std::uint32_t>> subtable;   // by lookup and subtable
};

constexpr std::uint16_t kGposExtension = 9;
constexpr std::uint16_t kGsubExtension = 7;
Bytes layoutTable(const Layout& layout, std::uint16_t extensionType, LayoutParts* parts = nullptr);

// One script (latn by default) whose default LangSys lists every feature in order.
Layout oneScript(std::vector<Feature> features, std::vector<Lookup> lookups,
                 const std::string& script = "latn");
// A GPOS table whose `kern' feature has one pair lookup with these subtables.
Bytes kernTable(const std::vector<Bytes>& subtables, std::uint16_t flag = 0);

// --- GDEF ----------------------------------------------------------------------------------------

struct Gdef {
  std::uint16_t minorVersion = 0;  // 2 or more: the MarkGlyphSetsDef offset is written
  Bytes glyphClassDef;             // empty: none
  Bytes markAttachClassDef;
  std::vector<Bytes> markGlyphSets;  // one Coverage per set; with version 1.2 and none, no def
  Bytes variationStore = {};         // version 1.3: the ItemVariationStore (empty: offset 0)
};
Bytes gdefTable(const Gdef& gdef);

// --- patching ------------------------------------------------------------------------------------

std::uint16_t getU16(const Bytes& bytes, std::size_t at);
void putU16(Bytes& bytes, std::size_t at, std::uint16_t value);
void putU32(Bytes& bytes, std::size_t at, std::uint32_t value);

// --- running the module --------------------------------------------------------------------------

struct ModuleRun {
  std::map<std::pair<int, int>, int>
      pairs;  // (left glyph, right glyph): value, as the source hands them
  std::vector<std::pair<int, int>> order;  // the pairs in the order the source handed them
  bool kernFeature = false;
  int pairCount = 0;
  std::vector<std::tuple<int, int, int>> rules;  // (first, second, ligature), in order
  bool rulesFull = false;
  std::string comments;  // the PL text written under -i
  std::string console;
};

struct Tables {
  Bytes gdef;  // empty: the font has none
  Bytes gpos;
  Bytes gsub;
  // A location of a variable font, one normalised coordinate (F2Dot14) per axis: the run reads
  // GDEF's variation store and the FeatureVariations there. None: the font as it is.
  std::optional<std::vector<int>> location = std::nullopt;
};

// Runs GDEF and GPOS, or GDEF and GSUB, for the glyphs, from a font input holding the tables in
// memory and again from one whose buffer is too small for most spans; the two runs must give the
// same pairs, rules and text (checked here), and the first is returned.
ModuleRun runGpos(const Tables& tables, const std::vector<std::uint16_t>& glyphs,
                  int infoLevel = 0);
// bothInputs false: the memory input only, for tables that ask for millions of reads.
ModuleRun runGsub(const Tables& tables, const std::vector<std::uint16_t>& glyphs, int infoLevel = 0,
                  bool bothInputs = true);

// The number of lines of the text that contain the part.
int linesWith(const std::string& text, const std::string& part);

}  // namespace layout_fixture
