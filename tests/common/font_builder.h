// Builds TrueType fonts for the tests from plain values, one table at a time, so each test
// shows the bytes it needs. Tables can be omitted, truncated, reordered, listed twice, or given
// a directory offset that points anywhere.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<std::uint8_t>;

// Appends big-endian values.
struct Writer {
  Bytes bytes;
  Writer& u8(unsigned value);
  Writer& u16(unsigned value);
  Writer& s16(int value) { return u16(static_cast<std::uint16_t>(value)); }
  Writer& u32(std::uint32_t value);
  Writer& raw(const Bytes& data);
  Writer& text(const std::string& data);
  Writer& zeros(std::size_t count);
};

struct Table {
  std::string tag;  // four characters
  Bytes data;
  std::optional<std::uint32_t> offset = std::nullopt;  // directory offset instead of the real one
};

// Offset table, directory in the order given, then the table data in the same order (each
// padded to four bytes).
// The number of a four-character table, script or feature tag ("GSUB" is 0x47535542).
std::uint32_t tagNumber(const std::string& tag);

Bytes buildFont(const std::vector<Table>& tables, std::uint32_t sfntVersion = 0x00010000);

// A font collection (ttcf, version 1.0 or 2.0) of the fonts given, each an sfnt version and its
// tables: the header with each font's directory offset, the directories, then the table data; a
// table of the same tag and bytes as one already stored (of an earlier font) is stored once and
// shared. Version 2.0 adds the DSIG fields, empty.
struct CollectionFont {
  std::vector<Table> tables;
  std::uint32_t sfntVersion = 0x00010000;
};
Bytes buildCollection(const std::vector<CollectionFont>& fonts, std::uint16_t majorVersion = 1);

// --- table makers -------------------------------------------------------------------------------

struct HeadValues {
  std::uint32_t version = 0x00010000;
  std::uint32_t magicNumber = 0x5F0F3CF5;
  std::uint16_t unitsPerEm = 2048;
  std::uint16_t macStyle = 0;
  std::int16_t indexToLocFormat = 0;
};
Bytes headTable(const HeadValues& values);

struct HheaValues {
  std::uint32_t version = 0x00010000;
  std::uint16_t metricDataFormat = 0;
  std::uint16_t numberOfHMetrics = 1;
};
Bytes hheaTable(const HheaValues& values);

struct Os2Values {
  std::uint16_t version = 0;  // the layout written is version 0's whatever it says
  std::uint16_t usWeightClass = 400;
  std::uint16_t usWidthClass = 5;
  std::uint16_t fsSelection = 0;
};
Bytes os2Table(const Os2Values& values);

struct PostValues {
  std::uint32_t format = 0x00030000;
  std::int16_t angleInteger = 0;
  std::uint16_t angleFraction = 0;
  std::int16_t underlinePosition = -100;
  std::int16_t underlineThickness = 50;
  std::uint32_t isFixedPitch = 0;
  std::uint32_t minMemType42 = 1;
  std::uint32_t maxMemType42 = 2;
  std::uint32_t minMemType1 = 3;
  std::uint32_t maxMemType1 = 4;
};
Bytes postTable(const PostValues& values);
// A post table of format 2.0 naming each glyph in order: a name "#N" takes the standard
// Macintosh name N (its index N), any other name is a new string of the table (its index 258
// + the string's number).
Bytes postTableWithNames(const PostValues& values, const std::vector<std::string>& names);
// A maxp table (version 0.5) with the glyph count.
Bytes maxpTable(std::uint16_t numGlyphs);

struct NameRecord {
  std::uint16_t nameID;
  std::string text;
  std::uint16_t platformID = 1;
  std::optional<std::uint16_t> length = std::nullopt;  // stored length instead of the text's
  std::optional<std::uint16_t> offset = std::nullopt;  // stored offset instead of the real one
  std::uint16_t languageID = 0;
};
Bytes nameTable(const std::vector<NameRecord>& records);

struct CmapSubtable {
  std::uint16_t format = 0;
  std::uint16_t version = 0;
  Bytes body;  // what follows the 6-byte header
  std::uint16_t platformID = 3;
  std::uint16_t encodingID = 1;
  std::optional<Bytes> whole = std::nullopt;  // the whole subtable, header included, instead
};
// A format-0 subtable mapping the given codes (others to glyph 0).
CmapSubtable byteEncoding(const std::map<int, int>& codeToGlyph, std::uint16_t version = 0);
Bytes cmapTable(const std::vector<CmapSubtable>& subtables, std::uint16_t version = 0);

// Unicode subtables from characters and their glyphs. Format 4 makes a segment of each run of
// consecutive characters and glyphs (glyph = character + idDelta, modulo 65536), or with
// rangeOffsets every segment looks its glyphs up in the glyph index array, which then holds
// glyph - arrayDelta with arrayDelta as the segment's idDelta (a reader adds it back); the 0xFFFF
// segment closes the list. Format 12 makes a group of each such run; format 6 one array from the
// first character to the last.
using CharMap = std::map<std::uint32_t, int>;
CmapSubtable unicodeFormat4(const CharMap& map, std::uint16_t platformID = 3,
                            std::uint16_t encodingID = 1, bool rangeOffsets = false,
                            std::int16_t arrayDelta = 0);
CmapSubtable unicodeFormat6(const CharMap& map, std::uint16_t platformID = 3,
                            std::uint16_t encodingID = 1);
CmapSubtable unicodeFormat12(const CharMap& map, std::uint16_t platformID = 3,
                             std::uint16_t encodingID = 10);

// Long entries (advance width, lsb 0) for the glyphs in order.
Bytes hmtxTable(const std::vector<std::uint16_t>& advanceWidths);

struct Glyph {
  std::uint16_t advanceWidth = 1000;
  std::int16_t yMin = 0;
  std::int16_t yMax = 0;
  bool hasData = true;  // false: no outline, like the usual space
  std::int16_t xMax = 500;
};
struct GlyfLoca {
  Bytes glyf;
  Bytes loca;
};
// glyf with a 10-byte header (plus two bytes of body) per glyph that has data; loca in the short
// (longForm false) or long form, with the closing entry.
GlyfLoca glyfAndLoca(const std::vector<Glyph>& glyphs, bool longForm = false);

struct KernPair {
  std::uint16_t left;
  std::uint16_t right;
  std::int16_t value;
};
struct KernSubtable {
  std::uint16_t coverage = 0x0001;                     // high byte: format
  std::vector<KernPair> pairs;                         // format 0 body
  Bytes otherBody;                                     // body of a subtable of another format
  std::optional<std::uint16_t> nPairs = std::nullopt;  // stored count instead of the real one
};
Bytes kernTable(const std::vector<KernSubtable>& subtables, std::uint16_t version = 0);

// --- a whole font from plain values ---------------------------------------------------------

// A small complete font; every field can be changed before tables() is called, and the table
// list can be edited afterwards.
struct FontRecipe {
  HeadValues head;
  HheaValues hhea;
  Os2Values os2;
  PostValues post;
  std::vector<NameRecord> names = {{0, "Copyright test"}, {1, "Test Sans"}};
  std::vector<Glyph> glyphs = {{500, 0, 0, false}};  // glyph 0: .notdef
  std::map<int, int> codeToGlyph;
  std::optional<std::vector<KernSubtable>> kern = std::nullopt;
  bool longLoca = false;
  std::optional<std::uint16_t> numberOfHMetrics = std::nullopt;  // default: the glyph count
  // Instead of the byte map of codeToGlyph: these subtables.
  std::optional<std::vector<CmapSubtable>> cmapSubtables = std::nullopt;
  // Glyph names in a post table of format 2.0, one per glyph (see postTableWithNames).
  std::optional<std::vector<std::string>> glyphNames = std::nullopt;
  bool maxp = false;  // a maxp table with the glyph count

  // Adds a glyph and maps the code to it; returns its glyph number.
  int addGlyph(int code, std::uint16_t advanceWidth, std::int16_t yMin, std::int16_t yMax);
  std::vector<Table> tables() const;
  Bytes build() const { return buildFont(tables()); }
};

// Removes the tables with this tag; replaces the data of a table.
std::vector<Table> without(std::vector<Table> tables, const std::string& tag);
std::vector<Table> replaced(std::vector<Table> tables, const std::string& tag, const Bytes& data);

// Three glyphs after .notdef, at 1000 units per em, with the default tables; the character map
// is up to each test.
FontRecipe threeGlyphFont();

}  // namespace fixture
