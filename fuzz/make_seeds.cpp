// Writes the seed corpus of the fuzz target: small fonts built like the test fixtures, each
// behind an option header. Usage: orvale_fuzz_seeds DIRECTORY
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cff_builder.h"
#include "font_builder.h"
#include "fuzz_options.h"
#include "layout_builder.h"
#include "substitution_builder.h"
#include "variation_builder.h"
#include "variation_fonts.h"

namespace {

using fixture::Bytes;
using fixture::FontRecipe;

// What one corpus file is made from. The name becomes the file's name in the target directory, so
// two seeds of the same name would leave only the later one. The encoding and instance reach the
// file only when their flags are set in options; withHeader() drops them otherwise.
struct Seed {
  std::string name;
  fuzzing::Options options;
  Bytes font;
  std::string encoding = "";  // with the kEncoding flag: the encoding file's text
  // Eight bytes, as kInstanceSize says: face, instance, a four-letter axis tag and a big-endian
  // 16-bit value. No length is stored with them, so a shorter list would make the target take the
  // font's first bytes for the rest.
  Bytes instance = {};        // with the kInstance flag: the face, instance and -x bytes
};

// A few letters with heights and depths, as the usual text font has.
FontRecipe letters() {
  // The order of the calls fixes the glyph indexes that the kerning, layout and CFF data below use
  // as bare numbers: 0 .notdef, 1 space, 2 A, 3 V, 4 g, 5 x, 6 M, 7 parenleft, 8 e acute. A glyph
  // inserted in the middle would shift all of them.
  FontRecipe fontRecipe;
  fontRecipe.addGlyph(' ', 569, 0, 0);
  // back() is the space only as long as nothing else has been added, so this must stay ahead of
  // the A.
  fontRecipe.glyphs.back().hasData = false;
  fontRecipe.addGlyph('A', 1366, 0, 1409);
  fontRecipe.addGlyph('V', 1366, 0, 1409);
  fontRecipe.addGlyph('g', 1139, -431, 1082);
  fontRecipe.addGlyph('x', 1000, 0, 1082);
  fontRecipe.addGlyph('M', 1821, 0, 1409);
  fontRecipe.addGlyph('(', 682, -431, 1484);
  fontRecipe.addGlyph(0xE9, 1139, -25, 1484);
  return fontRecipe;
}

// letters() with a kern table. The high byte of firstCoverage is a subtable format: 0x0001 is
// format 0 and gives the pairs alone, while 0x0201 puts a format 2 subtable with a filler body
// before them, which a reader has to step over by its length to reach the pairs.
FontRecipe kerned(std::uint16_t firstCoverage) {
  FontRecipe fontRecipe = letters();
  std::vector<fixture::KernSubtable> subtables;
  if (firstCoverage >> 8 != 0) {
    fixture::KernSubtable other;
    other.coverage = firstCoverage;
    other.otherBody = Bytes(12, 0x11);
    subtables.push_back(other);
  }
  fixture::KernSubtable pairs;
  // Pairs of glyph indexes: A V and V A at -152, A g at -40, g A at 30. They are not in order of
  // the left glyph, and M A has a kern of zero.
  pairs.pairs = {{2, 3, -152}, {3, 2, -152}, {2, 4, -40}, {4, 2, 30}, {6, 2, 0}, {8, 1, -20}};
  subtables.push_back(pairs);
  fontRecipe.kern = subtables;
  return fontRecipe;
}

// A small encoding file: letters at their codes, hyphen at two, the f ligatures, and LIGKERN
// statements of every kind.
std::string encodingFile() {
  std::string text =
      "% LIGKERN A V =: W ; A W |=: V ; V A |=:> A ; f i =: fi ; f f =: ff ; ff i =: ffi ;\n"
      "% LIGKERN hyphen hyphen =: endash ; A x |=:|>> V ; * {} space ; A {} g ;\n"
      "% LIGKERN || = 32 ; || A =:| A ; x || =: g ;\n"
      "/FuzzEncoding [\n";
  // All 256 codes get a name, since an encoding vector has a fixed length. The tests run from
  // general to special, and a later one overrides an earlier one.
  for (int code = 0; code < 256; ++code) {
    std::string name = ".notdef";
    if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'))
      name = std::string(1, static_cast<char>(code));
    if (code == 0x2D || code == 0x7F) name = "hyphen";
    if (code == 0x20) name = "space";
    if (code == 0x0B) name = "ff";
    if (code == 0x0C) name = "fi";
    if (code == 0x0E) name = "ffi";
    if (code == 0x15) name = "endash";
    if (code == 0xE9) name = "eacute";
    // These two names spell the characters U+0416 and U+1D400, which unicodeLetters() maps in
    // addition to those of letters(), so the two forms of Unicode glyph name are both looked up.
    if (code == 0xC0) name = "uni0416";
    if (code == 0xC1) name = "u1D400";
    text += "/" + name + (code % 8 == 7 ? "\n" : " ");
  }
  return text + "] def\n";
}

// letters() with a Unicode map in place of the byte map, and glyph names for some glyphs.
FontRecipe unicodeLetters(int format) {
  // The format must be 4, 6 or 12; with another value no branch below sets a Unicode subtable. The
  // glyphs and their indexes stay those of letters(), which lets callers add the kern table of
  // kerned() unchanged.
  FontRecipe fontRecipe = letters();
  fixture::CharMap characters;
  for (const auto& [code, glyph] : fontRecipe.codeToGlyph) {
    characters[static_cast<std::uint32_t>(code)] = glyph;
  }
  // The glyph of A now has two characters, so the way back from glyph to character is not unique.
  characters[0x416] = 2;
  if (format != 6) characters[0x1D400] = 3;  // format 6 holds 16-bit characters only
  fontRecipe.maxp = true;
  if (format == 4) fontRecipe.cmapSubtables = {fixture::unicodeFormat4(characters, 3, 1, true)};
  if (format == 6) fontRecipe.cmapSubtables = {fixture::unicodeFormat6(characters)};
  if (format == 12) fontRecipe.cmapSubtables = {fixture::unicodeFormat12(characters)};
  return fontRecipe;
}

// The casts are needed because braces do not allow narrowing. The design size must lie from 1000
// to 32767 to survive the header: 12000 is stored as 11000 and decoded as 12000, but 0 would wrap
// to 64536 and come back as 2000.
fuzzing::Options options(unsigned flags, int heightAdjust = 0, int depthAdjust = 0,
                         int designSizeMilli = 10000) {
  return {static_cast<std::uint8_t>(flags), static_cast<std::int16_t>(heightAdjust),
          static_cast<std::int16_t>(depthAdjust), static_cast<std::int16_t>(designSizeMilli)};
}

// The parts must follow one another just as the fuzz target takes them off: options, encoding
// length and text, instance bytes, font. The font has no length of its own; it is whatever
// remains.
Bytes withHeader(const Seed& seed) {
  std::uint8_t header[fuzzing::kHeaderSize];
  fuzzing::encodeOptions(seed.options, header);
  Bytes bytes(header, header + fuzzing::kHeaderSize);
  if ((seed.options.flags & fuzzing::kEncoding) != 0) {
    // High byte first: a text of 2600 bytes is stored as 0x0A, 0x28. Two bytes limit the text to
    // 65535; the excess of a longer one would be read as part of what follows.
    bytes.push_back(static_cast<std::uint8_t>(seed.encoding.size() >> 8));
    bytes.push_back(static_cast<std::uint8_t>(seed.encoding.size() & 0xFF));
    bytes.insert(bytes.end(), seed.encoding.begin(), seed.encoding.end());
  }
  // The target reads these bytes only when an encoding was read too, so a seed with kInstance
  // needs kEncoding as well. Without it they would stand at the start of the font.
  if ((seed.options.flags & fuzzing::kInstance) != 0) {
    bytes.insert(bytes.end(), seed.instance.begin(), seed.instance.end());
  }
  bytes.insert(bytes.end(), seed.font.begin(), seed.font.end());
  return bytes;
}

std::vector<Seed> seeds() {
  using fuzzing::kFeatures;
  using fuzzing::kInfo;
  using fuzzing::kMapLines;
  using fuzzing::kQuiet;
  using fuzzing::kSevenBit;
  using fuzzing::kStreamedKern;
  std::vector<Seed> list;
  list.push_back({"letters", options(0), letters().build()});
  // Only 128 codes are converted here, which leaves out e acute at 0xE9. The design size is 12
  // points.
  list.push_back(
      {"letters-info-7bit", options(kInfo | kSevenBit, 50, -30, 12000), letters().build()});
  list.push_back({"kern-sorted", options(kInfo), kerned(0x0001).build()});
  list.push_back({"kern-streamed", options(kStreamedKern | kQuiet), kerned(0x0001).build()});
  FontRecipe countPastEnd = kerned(0x0001);
  // The subtable now claims 65535 pairs where six are present, so a reader that trusts the count
  // runs off the end of the table. back() is the format 0 subtable, which kerned() adds last.
  countPastEnd.kern->back().nPairs = 65535;
  list.push_back({"kern-count-past-end", options(kStreamedKern), countPastEnd.build()});
  list.push_back({"kern-after-format2", options(kInfo | kStreamedKern), kerned(0x0201).build()});

  FontRecipe italic = letters();
  // Bit 1 of macStyle and bit 0 of fsSelection both mean italic. The bold bit of macStyle stays
  // clear, so boldness shows in the weight class alone.
  italic.head.macStyle = 0x0002;
  italic.os2.fsSelection = 0x0001;
  italic.os2.usWeightClass = 700;
  italic.os2.usWidthClass = 3;
  // The angle is a 16.16 fixed-point number whose fraction counts upwards from the integer part:
  // -12 + 0x8000/65536 = -11.5 degrees.
  italic.post.angleInteger = -12;
  italic.post.angleFraction = 0x8000;
  list.push_back({"italic-bold", options(kInfo), italic.build()});

  FontRecipe longLoca = letters();
  longLoca.longLoca = true;
  // Only glyphs 0 to 2 have an advance of their own in hmtx; by the format's rule the glyphs from
  // 3 on repeat the last one, the 1366 of A.
  longLoca.numberOfHMetrics = 3;
  list.push_back({"long-loca-short-hmtx", options(0), longLoca.build()});

  FontRecipe names = letters();
  // Parentheses nest the property lists of a PL file, so names with unbalanced ones could break
  // its structure if copied as they are. The family name, ID 1, occurs twice.
  names.names = {{0, "(c) 2026 )Test( Foundry"},
                 {1, "Test (Serif"},
                 {1, "Second Family"},
                 {2, "Regular"},
                 {3, "Test:Serif:2026"},
                 {4, "Test Serif Regular"},
                 {5, "Version 1.0"},
                 {7, "Test is a trademark"},
                 {6, "ignored", 3}};
  list.push_back({"names", options(kInfo), names.build()});

  // A cmap whose first subtable is not a byte encoding.
  FontRecipe cmap = letters();
  std::vector<fixture::Table> tables = cmap.tables();
  // The format 4 subtable has a body of zeros, and the byte encoding with the letters comes
  // second, so it is found only by going on past the first.
  fixture::CmapSubtable segments{4, 0, Bytes(24, 0)};
  tables = fixture::replaced(
      tables, "cmap", fixture::cmapTable({segments, fixture::byteEncoding(cmap.codeToGlyph)}));
  list.push_back({"cmap-second-subtable", options(kInfo), fixture::buildFont(tables)});

  list.push_back({"missing-post", options(kQuiet),
                  fixture::buildFont(fixture::without(letters().tables(), "post"))});

  // The encoding road.
  using fuzzing::kEncoding;
  const std::string encoding = encodingFile();
  for (const int format : {4, 6, 12}) {
    FontRecipe fontRecipe = unicodeLetters(format);
    // The kern pairs still fit, because both fonts start from letters() and number their glyphs
    // alike.
    if (format == 4) fontRecipe.kern = kerned(0x0001).kern;
    list.push_back({"encoding-cmap" + std::to_string(format),
                    options(kEncoding | kInfo | (format == 4 ? fuzzing::kMapLines : 0)),
                    fontRecipe.build(), encoding});
  }
  FontRecipe named = unicodeLetters(12);
  // Names go by glyph index: entry 2 is A, entry 8 e acute.
  named.glyphNames = {".notdef", "space", "A", "V", "g", "x", "M", "#11", "eacute", "ff"};
  named.kern = kerned(0x0201).kern;
  list.push_back({"encoding-post-names", options(kEncoding | kSevenBit), named.build(), encoding});
  FontRecipe standard = unicodeLetters(4);
  // Version 1.0 of post stores no names; each glyph has the name at its index in the standard
  // Macintosh order. Glyph 3, drawn as V, is therefore called space, and names and cmap disagree.
  standard.post.format = 0x00010000;
  list.push_back(
      {"encoding-post-standard", options(kEncoding | kQuiet), standard.build(), encoding});

  // OpenType layout: GDEF classes and mark sets, GPOS pairs of both formats (one behind an
  // extension lookup, one skipping marks), GSUB ligatures of two and three components.
  namespace lf = layout_fixture;
  // Class 3 is the mark class, and the list starts at glyph 1, so glyphs 3 and 7 (V and parenleft)
  // count as marks. The one mark set holds the same two.
  const Bytes gdef = lf::gdefTable({2,
                                    lf::classDef1(1, {1, 1, 3, 1, 1, 1, 3, 1}),
                                    lf::classDef2({{3, 3, 1}}),
                                    {lf::coverage1({3, 7})}});
  // A before V gets -152, A before g -40, V before A -152. The lookup that holds this has flag
  // 0x0008, ignore marks, so by the OpenType rules V, a mark here, is passed over.
  const Bytes pairs1 = lf::pairPos1(
      {{2, {{3, lf::advance(-152)}, {4, lf::advance(-40)}}}, {3, {{2, lf::advance(-152)}}}});
  // The first class is 1 for g and 2 for x; the second is 1 for A and V and 2 for M. The matrix
  // then gives g before A or V 30, g before M -20, and x before A or V 12; the rest is empty.
  const Bytes pairs2 =
      lf::pairPos2({lf::coverage1({4, 5}),
                    lf::classDef1(4, {1, 2}),
                    lf::classDef2({{2, 3, 1}, {6, 6, 2}}),
                    3,
                    3,
                    {{}, {{}, lf::advance(30), lf::advance(-20)}, {{}, lf::advance(12), {}}}});
  const Bytes gpos = lf::layoutTable(
      lf::oneScript({lf::Feature{"kern", {0, 1}}},
                    {lf::Lookup{2, 0x0008, {pairs1}}, lf::Lookup{2, 0, {pairs2}, 0, true}}),
      lf::kGposExtension);
  // Ligatures that share a first glyph are tried in their order, so A A g stands before A A; the
  // other way round, the shorter one would always match first.
  const Bytes gsub = lf::layoutTable(
      lf::oneScript(
          {lf::Feature{"liga", {0}}},
          {lf::Lookup{
              4, 0, {lf::ligatureSubst({{{2, 3}, 6}, {{2, 2, 4}, 5}, {{2, 2}, 7}})}, 0, true}}),
      lf::kGsubExtension);
  std::vector<fixture::Table> layout = unicodeLetters(4).tables();
  layout.push_back({"GDEF", gdef});
  layout.push_back({"GPOS", gpos});
  layout.push_back({"GSUB", gsub});
  list.push_back(
      {"encoding-layout", options(kEncoding | kInfo), fixture::buildFont(layout), encoding});

  // The features of kFeatures: single substitutions of both formats (one behind an extension
  // lookup, one skipping marks, one with a mark filtering set), alternates with an empty set, and
  // a ligature of A and V whose glyph (10, no code's) the encoding's A_V takes.
  const Bytes features = lf::layoutTable(
      lf::oneScript({lf::Feature{"smcp", {0}}, lf::Feature{"c2sc", {1}}, lf::Feature{"onum", {2}},
                     lf::Feature{"salt", {3}}, lf::Feature{"liga", {4}}},
                    {lf::Lookup{1, 0x0008, {lf::singleSubst1({4, 5, 7}, 1)}},
                     lf::Lookup{1, 0, {lf::singleSubst2({{2, 8}, {3, 4}})}, 0, true},
                     lf::Lookup{3, 0, {lf::alternateSubst({{2, {}}, {6, {7, 8}}})}},
                     lf::Lookup{1, 0x0010, {lf::singleSubst2({{3, 5}, {7, 2}}, 1)}, 0},
                     lf::Lookup{4, 0, {lf::ligatureSubst({{{2, 3}, 10}, {{8, 4}, 9}})}}}),
      lf::kGsubExtension);
  FontRecipe substituted = unicodeLetters(4);
  // Pushed straight into glyphs, these two become glyphs 9 and 10 without a character code. They
  // can be reached only through a substitution or by name.
  substituted.glyphs.push_back({900, 0, 700, true});
  substituted.glyphs.push_back({950, -10, 720, true});
  substituted.glyphNames = {".notdef", "space", "A",      "V",     "g",       "x",
                            "M",       "#11",   "eacute", "g.alt", "A_V.liga"};
  std::vector<fixture::Table> featureFont = substituted.tables();
  featureFont.push_back({"GDEF", gdef});
  featureFont.push_back({"GSUB", features});
  std::string ligatureEncoding = encoding;
  // The first /.notdef is the entry of code 0, so that code now asks for A_V. The edit is made on
  // a copy because later seeds use the plain encoding.
  ligatureEncoding.replace(ligatureEncoding.find("/.notdef"), 8, "/A_V");
  list.push_back({"encoding-features", options(kEncoding | kInfo | kMapLines | kFeatures),
                  fixture::buildFont(featureFont), ligatureEncoding});

  // PostScript outlines: a CFF table with subroutines of both kinds, hints and masks, curves of
  // every kind and an accented glyph; and a CID-keyed one with two Font DICTs.
  namespace cff = fixture::cff;
  cff::CffRecipe recipe;
  recipe.globalSubrs = {cff::charstring({0, 100, 200, 0, 0, -100, "rrcurveto", "return"})};
  recipe.privateDict = cff::PrivateRecipe{};
  // Subroutine numbers are stored less a bias, 107 for a list this short, so -107 calls subroutine
  // 0. Glyph 2 calls this local one, which in turn calls the global one.
  recipe.privateDict->subrs = {
      cff::charstring({50, 0, 0, 50, "rlineto", -107, "callgsubr", "return"})};
  // Glyphs 1 to 8 stand where letters() has them; glyph 8 (e acute) is an accented glyph.
  const Bytes box =
      cff::charstring({0, 0, "rmoveto", 300, 0, 0, 600, -300, 0, "rlineto", "endchar"});
  // The entries go by glyph index. Glyph 2 declares two stems, so its hintmask is followed by one
  // mask byte, and 0xC0 turns both on. Glyph 8 ends with four operands after its width: the
  // accent's offset 300, 0, then the codes of base and accent in the standard encoding, 65 for A
  // and 193 for grave.
  recipe.charStrings = {
      cff::charstring({"endchar"}),
      cff::charstring({"endchar"}),  // space
      cff::charstring({10, 20, "hstem", 30, 40, "vstem", "hintmask", cff::raw({0xC0}), 0, 0,
                       "rmoveto", -107, "callsubr", 100, 50, 50, 100, "hvcurveto", "endchar"}),
      cff::charstring({0,  -200, "rmoveto", 50, 100, 50,   0,       50,       -100,
                       50, 100,  50,        0,  50,  -100, 50,      "flex",   20,
                       30, 40,   10,        20, 30,  40,   "hflex", "endchar"}),
      box,
      cff::charstring({0,  -300,        "rmoveto", 10, 20, 30, 40,           50,       60,
                       70, "vvcurveto", 5,         6,  7,  8,  "hhcurveto",  1,        2,
                       3,  4,           5,         6,  7,  8,  "rcurveline", "endchar"}),
      box,
      cff::charstring({0, -50, "rmoveto", 100, 700, "rlineto", 40, 40, 40, 40, 40, 40, 40,
                       "rlinecurve", "endchar"}),
      cff::charstring({0, 300, 0, 65, 193, "endchar"})};  // seac: A with grave
  // Glyph 0 is implied, so the list starts at glyph 1. A and grave must be in it, since the
  // accented glyph finds its parts through their standard names.
  recipe.charset = cff::charsetFormat0(
      {cff::standardSid("space"), cff::standardSid("A"), cff::standardSid("V"),
       cff::standardSid("g"), cff::standardSid("x"), cff::standardSid("M"),
       cff::standardSid("parenleft"), cff::standardSid("eacute"), cff::standardSid("grave")});
  recipe.charStrings.push_back(
      cff::charstring({0, 500, "rmoveto", 50, 100, -50, 100, "rlineto", "endchar"}));  // grave
  // The TrueType outlines go, for a CFF table takes their place; the version 0x4F54544F spells
  // OTTO, the mark of a font with CFF outlines.
  std::vector<fixture::Table> otto =
      fixture::without(fixture::without(unicodeLetters(4).tables(), "loca"), "glyf");
  otto.push_back({"CFF ", cff::buildCff(recipe).bytes});
  list.push_back(
      {"encoding-cff", options(kEncoding | kInfo), fixture::buildFont(otto, 0x4F54544F), encoding});
  // The recipe can be changed and used again, because the seed above already holds its finished
  // bytes.
  recipe.cidKeyed = true;
  recipe.fdArray = {cff::FontDictRecipe{}, cff::FontDictRecipe{}};
  recipe.fdArray[1].fontMatrix =
      std::vector<cff::Operand>{cff::real("2"), 0, 0, cff::real("2"), 0, 0};
  // Glyphs 0 to 3 use Font DICT 0 and glyphs 4 to 9 use DICT 1, whose matrix scales by two. The 10
  // closes the last range and must equal the number of charstrings.
  recipe.fdSelect = cff::fdSelectFormat3({{0, 0}, {4, 1}}, 10);
  std::vector<fixture::Table> cid = fixture::without(otto, "CFF ");
  cid.push_back({"CFF ", cff::buildCff(recipe).bytes});
  list.push_back(
      {"encoding-cff-cid", options(kEncoding), fixture::buildFont(cid, 0x4F54544F), encoding});

  // Variable fonts: gvar with HVAR and MVAR at a named instance (its static font too, with -m);
  // composites and IUP with GDEF's store, device deltas and FeatureVariations at a -x location;
  // CFF2 with its blends; a collection of a plain font and a variable one.
  using fuzzing::kInstance;
  using fuzzing::kMapLines;
  // The codes 0x41 to 0x46 by the characters U+0041 to U+0046, which the built fonts map.
  std::string built = "/U [\n";
  for (int code = 0; code < 256; ++code) {
    char name[16];
    std::snprintf(name, sizeof name, "/uni%04X ", code);
    built += code >= 0x41 && code <= 0x46 ? name : "/.notdef ";
    if (code % 8 == 7) built += "\n";
  }
  built += "] def\n";
  list.push_back({"variable-hvar-mvar", options(kEncoding | kInfo | kMapLines | kInstance),
                  var_fonts::metricsFont().build(), built, Bytes{0, 1, 'w', 'g', 'h', 't', 0, 0}});
  var_fixture::VarFontRecipe located = var_fonts::embeddedPeaks();
  lf::Gdef variableGdef;
  variableGdef.minorVersion = 3;
  // One region on one axis, rising from 0 to its peak at 1.0 (16384 in 2.14 fixed point), with the
  // deltas -40 and 25.
  variableGdef.variationStore =
      var_fixture::itemVariationStore(1, {{{0, 16384, 16384}}}, {{{0}, {{-40}, {25}}}});
  lf::Value varied = lf::advance(-50);
  // Points to delta set 0, item 0, the -40. The advance is thus -50 at the default, -70 halfway up
  // the axis and -90 at its end.
  varied.xAdvanceVariation = std::pair<int, int>{0, 0};
  lf::Layout variableGpos = lf::oneScript(
      {lf::Feature{"kern", {0}}},
      {lf::Lookup{2, 0, {lf::pairPos1({{1, {{2, varied}}}}, lf::kXAdvance | lf::kXAdvDevice)}},
       lf::Lookup{2, 0, {lf::pairPos1({{2, {{1, lf::advance(-20)}}}})}}});
  // From 0.5 (8192) to 1.0 on axis 0, the kern feature uses lookups 0 and 1 in place of lookup 0
  // alone, which brings in the second pair.
  variableGpos.featureVariations = {{{{0, 8192, 16384}}, {{0, {0, 1}}}}};
  located.extraTables = {{"GDEF", lf::gdefTable(variableGdef)},
                         {"GPOS", lf::layoutTable(variableGpos, lf::kGposExtension)}};
  // The 255 selects the location of the axis setting, here wght at 0x028A = 650.
  list.push_back({"variable-composites-layout", options(kEncoding | kInfo | kInstance),
                  located.build(), built, Bytes{0, 255, 'w', 'g', 'h', 't', 0x02, 0x8A}});
  list.push_back({"variable-cff2", options(kEncoding | kInfo | kInstance),
                  var_fonts::cff2Font(true).build(), built,
                  Bytes{0, 2, 'w', 'd', 't', 'h', 0, 90}});
  // Face 1 is the variable font; face 0 has no axes. The value 0xFFFA is -6 as a signed 16-bit
  // number.
  list.push_back({"collection", options(kEncoding | kMapLines | kInstance),
                  fixture::buildCollection(
                      {{unicodeLetters(4).tables()}, {var_fonts::metricsFont().tables()}}, 2),
                  built, Bytes{1, 0, 's', 'l', 'n', 't', 0xFF, 0xFA}});
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  // The directory must exist already, since opening a stream does not create it. Files of the same
  // names are overwritten, and the first failure ends the run with the earlier seeds left in
  // place.
  for (const Seed& seed : seeds()) {
    const Bytes bytes = withHeader(seed);
    const std::string path = std::string(argv[1]) + "/" + seed.name;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, in which write does nothing, so this
    // one test covers both.
    if (!file) {
      std::fprintf(stderr, "%s: cannot write\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
