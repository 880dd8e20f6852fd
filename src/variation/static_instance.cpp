#include "variation/static_instance.h"

#include "variation/glyph_writer.h"

namespace orvale {

namespace {

constexpr Tag kDroppedTables[] = {makeTag("fvar"), makeTag("gvar"), makeTag("avar"),
                                  makeTag("cvar"), makeTag("HVAR"), makeTag("MVAR"),
                                  makeTag("VVAR"), makeTag("STAT"), makeTag("DSIG")};

// The fields that MVAR tags vary: the table and the offset of an int16 (or uint16) field.
struct MetricField {
  Tag mvarTag;
  Tag table;
  std::uint32_t offset;
};
constexpr MetricField kMetricFields[] = {
    {makeTag("hasc"), makeTag("OS/2"), 68}, {makeTag("hdsc"), makeTag("OS/2"), 70},
    {makeTag("hlgp"), makeTag("OS/2"), 72}, {makeTag("hcla"), makeTag("OS/2"), 74},
    {makeTag("hcld"), makeTag("OS/2"), 76}, {makeTag("xhgt"), makeTag("OS/2"), 86},
    {makeTag("cpht"), makeTag("OS/2"), 88}, {makeTag("sbxs"), makeTag("OS/2"), 10},
    {makeTag("sbys"), makeTag("OS/2"), 12}, {makeTag("sbxo"), makeTag("OS/2"), 14},
    {makeTag("sbyo"), makeTag("OS/2"), 16}, {makeTag("spxs"), makeTag("OS/2"), 18},
    {makeTag("spys"), makeTag("OS/2"), 20}, {makeTag("spxo"), makeTag("OS/2"), 22},
    {makeTag("spyo"), makeTag("OS/2"), 24}, {makeTag("strs"), makeTag("OS/2"), 26},
    {makeTag("stro"), makeTag("OS/2"), 28}, {makeTag("hcrs"), makeTag("hhea"), 18},
    {makeTag("hcrn"), makeTag("hhea"), 20}, {makeTag("hcof"), makeTag("hhea"), 22},
    {makeTag("vasc"), makeTag("vhea"), 4},  {makeTag("vdsc"), makeTag("vhea"), 6},
    {makeTag("vlgp"), makeTag("vhea"), 8},  {makeTag("vcrs"), makeTag("vhea"), 18},
    {makeTag("vcrn"), makeTag("vhea"), 20}, {makeTag("vcof"), makeTag("vhea"), 22},
    {makeTag("undo"), makeTag("post"), 8},  {makeTag("unds"), makeTag("post"), 10},
};

struct FieldPatch {
  std::uint32_t offset;
  std::uint32_t size;  // 2 or 4 bytes
  std::uint32_t value;
};
constexpr int kMaxPatches = 32;
struct Patches {
  int count;
  FieldPatch patch[kMaxPatches];
};

struct OutputTable {
  Tag tag;
  TableView source;
  std::uint32_t offset;
  std::uint32_t length;
  std::uint32_t checksum;
};

// The writer's record: the tables in tag order, and what glyf gives head, hhea and loca.
struct StaticFont {
  const VariationInstance* instance;
  const AxisTable* axes;
  const UserLocation* user;
  VariationWorkspace* workspace;
  int tableCount;
  OutputTable tables[kMaxFontTables];
  std::int32_t xMin, yMin, xMax, yMax;
  std::int32_t advanceWidthMax, minLeftSideBearing, minRightSideBearing, xMaxExtent;
  bool longLoca;
};

// Patches a field the table holds; one it does not is left alone.
void addPatch(Patches& patches, TableView table, std::uint32_t offset, std::uint32_t size,
              std::uint32_t value) {
  if (!table.holds(offset, size) || patches.count == kMaxPatches) return;
  patches.patch[patches.count++] = FieldPatch{offset, size, value};
}

void addMetricPatches(const StaticFont& font, Tag table, TableView view, Patches& patches) {
  for (const MetricField& field : kMetricFields) {
    std::int16_t value = 0;
    if (field.table != table || !view.s16(field.offset, value)) continue;
    const std::int32_t varied = variedMetric(*font.instance, field.mvarTag, value);
    if (varied != value)
      addPatch(patches, view, field.offset, 2, static_cast<std::uint32_t>(varied));
  }
}

VarFault copyPatched(TableView view, const Patches& patches, ByteSink& sink) {
  unsigned char chunk[4096];
  for (std::uint32_t start = 0; start < view.length(); start += sizeof chunk) {
    const std::uint32_t rest = view.length() - start;
    const std::uint32_t piece = rest < sizeof chunk ? rest : std::uint32_t{sizeof chunk};
    if (!view.bytes(start, piece, chunk)) return VarFault::damaged;
    for (int i = 0; i < patches.count; ++i) {
      const FieldPatch& patch = patches.patch[i];
      for (std::uint32_t k = 0; k < patch.size; ++k) {
        const std::uint32_t at = patch.offset + k;
        if (at < start || at >= start + piece) continue;
        chunk[at - start] = static_cast<unsigned char>(patch.value >> (8 * (patch.size - 1 - k)));
      }
    }
    putBytes(sink, chunk, piece);
  }
  return VarFault::none;
}

// glyf: every glyph varied and written again, each padded to four bytes; what head, hhea, hmtx
// and loca need is gathered on the way (as fontTools recalculates it: bounds and side bearings
// over the glyphs with an outline, the widest advance over all).
VarFault emitGlyf(StaticFont& font, ByteSink& sink) {
  const VariableFont& source = *font.instance->font;
  VariationWorkspace& workspace = *font.workspace;
  InstanceGlyphs& glyphs = workspace.glyphs;
  const std::uint64_t start = sink.written;
  bool bounded = false;
  font.xMin = font.yMin = font.xMax = font.yMax = 0;
  font.advanceWidthMax = font.minLeftSideBearing = font.minRightSideBearing = font.xMaxExtent = 0;
  for (std::uint32_t glyph = 0; glyph < source.glyphCount; ++glyph) {
    glyphs.offset[glyph] = static_cast<std::uint32_t>(sink.written - start);
    VariedGlyph varied;
    VarFault fault =
        varyGlyph(*font.instance, workspace, static_cast<std::uint16_t>(glyph), varied);
    if (fault == VarFault::none) fault = writeVariedGlyph(source, workspace, varied, sink);
    if (fault != VarFault::none) return fault;
    padToFour(sink);
    const std::int32_t lsb = roundToUnit(varied.xMin - varied.leftSideX);
    if (varied.advance > 0xFFFF || lsb < -32768 || lsb > 32767) return VarFault::tooLarge;
    glyphs.advance[glyph] = static_cast<std::uint16_t>(varied.advance);
    glyphs.lsb[glyph] = static_cast<std::int16_t>(lsb);
    if (varied.advance > font.advanceWidthMax) font.advanceWidthMax = varied.advance;
    if (!varied.hasData || varied.numberOfContours == 0) continue;
    const std::int32_t width = varied.xMax - varied.xMin;
    const std::int32_t rsb = varied.advance - lsb - width;
    const std::int32_t extent = lsb + width;
    if (!bounded || varied.xMin < font.xMin) font.xMin = varied.xMin;
    if (!bounded || varied.yMin < font.yMin) font.yMin = varied.yMin;
    if (!bounded || varied.xMax > font.xMax) font.xMax = varied.xMax;
    if (!bounded || varied.yMax > font.yMax) font.yMax = varied.yMax;
    if (!bounded || lsb < font.minLeftSideBearing) font.minLeftSideBearing = lsb;
    if (!bounded || rsb < font.minRightSideBearing) font.minRightSideBearing = rsb;
    if (!bounded || extent > font.xMaxExtent) font.xMaxExtent = extent;
    bounded = true;
  }
  const std::uint64_t length = sink.written - start;
  if (length > 0xFFFFFFFFu) return VarFault::tooLarge;
  glyphs.offset[source.glyphCount] = static_cast<std::uint32_t>(length);
  font.longLoca = length > 2u * 0xFFFFu;
  return VarFault::none;
}

void emitLoca(const StaticFont& font, ByteSink& sink) {
  const InstanceGlyphs& glyphs = font.workspace->glyphs;
  for (std::uint32_t glyph = 0; glyph <= font.instance->font->glyphCount; ++glyph) {
    if (font.longLoca) {
      putU32(sink, glyphs.offset[glyph]);
    } else {
      putU16(sink, glyphs.offset[glyph] / 2);
    }
  }
}

// hmtx: a full record (advance, lsb) for every glyph.
void emitHmtx(const StaticFont& font, ByteSink& sink) {
  const InstanceGlyphs& glyphs = font.workspace->glyphs;
  for (std::uint32_t glyph = 0; glyph < font.instance->font->glyphCount; ++glyph) {
    putU16(sink, glyphs.advance[glyph]);
    putU16(sink, static_cast<std::uint16_t>(glyphs.lsb[glyph]));
  }
}

// The fields of head, hhea, OS/2, post and vhea that the instance changes.
void tablePatches(const StaticFont& font, Tag tag, TableView view, Patches& patches) {
  patches.count = 0;
  const auto u16 = [](std::int32_t value) { return static_cast<std::uint32_t>(value) & 0xFFFF; };
  if (tag == makeTag("head")) {
    addPatch(patches, view, 8, 4, 0);
    addPatch(patches, view, 36, 2, u16(font.xMin));
    addPatch(patches, view, 38, 2, u16(font.yMin));
    addPatch(patches, view, 40, 2, u16(font.xMax));
    addPatch(patches, view, 42, 2, u16(font.yMax));
    addPatch(patches, view, 50, 2, font.longLoca ? 1 : 0);
  } else if (tag == makeTag("hhea")) {
    addPatch(patches, view, 10, 2, u16(font.advanceWidthMax));
    addPatch(patches, view, 12, 2, u16(font.minLeftSideBearing));
    addPatch(patches, view, 14, 2, u16(font.minRightSideBearing));
    addPatch(patches, view, 16, 2, u16(font.xMaxExtent));
    addPatch(patches, view, 34, 2, font.instance->font->glyphCount);
  } else if (tag == makeTag("OS/2")) {
    double value = 0;
    if (axisUserValue(*font.axes, *font.user, makeTag("wght"), value)) {
      addPatch(patches, view, 4, 2, weightClassAt(value));
    }
    if (axisUserValue(*font.axes, *font.user, makeTag("wdth"), value)) {
      addPatch(patches, view, 6, 2, widthClassAt(value));
    }
  } else if (tag == makeTag("post")) {
    double value = 0;
    if (axisUserValue(*font.axes, *font.user, makeTag("slnt"), value)) {
      addPatch(patches, view, 4, 4, static_cast<std::uint32_t>(italicAngleAt(value)));
    }
  }
  addMetricPatches(font, tag, view, patches);
}

VarFault emitTable(StaticFont& font, const OutputTable& table, ByteSink& sink) {
  if (table.tag == makeTag("glyf")) return emitGlyf(font, sink);
  if (table.tag == makeTag("loca")) {
    emitLoca(font, sink);
    return VarFault::none;
  }
  if (table.tag == makeTag("hmtx")) {
    emitHmtx(font, sink);
    return VarFault::none;
  }
  Patches patches;
  tablePatches(font, table.tag, table.source, patches);
  return copyPatched(table.source, patches, sink);
}

void storeU16(unsigned char* at, unsigned value) {
  at[0] = static_cast<unsigned char>((value >> 8) & 0xFF);
  at[1] = static_cast<unsigned char>(value & 0xFF);
}
void storeU32(unsigned char* at, std::uint32_t value) {
  storeU16(at, value >> 16);
  storeU16(at + 2, value & 0xFFFF);
}

// The offset table and the directory: sfnt version 1.0, numTables, searchRange (16 times the
// largest power of two not above numTables), entrySelector (its log2), rangeShift, then
// tag, checksum, offset, length of each table.
std::size_t directoryBytes(const StaticFont& font, unsigned char* bytes) {
  const unsigned count = static_cast<unsigned>(font.tableCount);
  unsigned selector = 0;
  while ((2u << selector) <= count) ++selector;
  storeU32(bytes, 0x00010000);
  storeU16(bytes + 4, count);
  storeU16(bytes + 6, 16u << selector);
  storeU16(bytes + 8, selector);
  storeU16(bytes + 10, 16 * count - (16u << selector));
  for (int i = 0; i < font.tableCount; ++i) {
    const OutputTable& table = font.tables[i];
    unsigned char* entry = bytes + 12 + 16 * i;
    storeU32(entry, table.tag);
    storeU32(entry + 4, table.checksum);
    storeU32(entry + 8, table.offset);
    storeU32(entry + 12, table.length);
  }
  return 12 + 16 * count;
}

// One pass, each glyph varied once: room for the directory, then the tables in tag order, each
// recording where it lands, its length and its checksum (glyf comes before head, hhea, hmtx
// and loca, so what they take from it is ready); then the directory and head's
// checkSumAdjustment are written over what stood for them.
VarFault emitFont(StaticFont& font, ByteSink& sink) {
  unsigned char directory[12 + 16 * kMaxFontTables] = {};
  const std::size_t directorySize = directoryBytes(font, directory);
  const unsigned char zeros[12 + 16 * kMaxFontTables] = {};
  putBytes(sink, zeros, directorySize);
  std::uint64_t headOffset = 0;
  for (int i = 0; i < font.tableCount; ++i) {
    OutputTable& table = font.tables[i];
    const std::uint64_t start = sink.written;
    sink.checksum = 0;
    const VarFault fault = emitTable(font, table, sink);
    if (fault != VarFault::none) return fault;
    if (sink.failed) return VarFault::noRoom;
    const std::uint64_t length = sink.written - start;
    if (start > 0xFFFFFFFFu || length > 0xFFFFFFFFu) return VarFault::tooLarge;
    table.offset = static_cast<std::uint32_t>(start);
    table.length = static_cast<std::uint32_t>(length);
    table.checksum = sink.checksum;
    if (table.tag == makeTag("head")) headOffset = start;
    padToFour(sink);
  }
  // The whole font's checksum: the directory's and every table's, head's taken with
  // checkSumAdjustment 0.
  directoryBytes(font, directory);
  std::uint32_t sum = checksumOf(directory, directorySize);
  for (int i = 0; i < font.tableCount; ++i) sum += font.tables[i].checksum;
  unsigned char adjustment[4];
  storeU32(adjustment, 0xB1B0AFBAu - sum);
  if (!patchBytes(sink, 0, directory, directorySize) ||
      (headOffset != 0 && !patchBytes(sink, headOffset + 8, adjustment, 4)) || !finishSink(sink)) {
    return VarFault::noRoom;
  }
  return VarFault::none;
}

// The kept tables in tag order; false when a tag is listed twice.
bool selectTables(const VariableFont& source, StaticFont& font) {
  font.tableCount = 0;
  for (int i = 0; i < source.tableCount; ++i) {
    const FontTableEntry& entry = source.tables[i];
    if (isDroppedFromStaticFont(entry.tag)) continue;
    int at = font.tableCount++;
    while (at > 0 && font.tables[at - 1].tag > entry.tag) {
      font.tables[at] = font.tables[at - 1];
      --at;
    }
    if (at > 0 && font.tables[at - 1].tag == entry.tag) return false;
    font.tables[at] =
        OutputTable{entry.tag, TableView(source.input, entry.offset, entry.length), 0, 0, 0};
  }
  return true;
}

}  // namespace

bool isDroppedFromStaticFont(Tag tag) {
  for (const Tag dropped : kDroppedTables) {
    if (tag == dropped) return true;
  }
  return false;
}

VarFault writeStaticInstance(const VariationInstance& instance, const AxisTable& axes,
                             const UserLocation& user, VariationWorkspace& workspace,
                             ByteSink& sink) {
  const VariableFont& source = *instance.font;
  if (source.glyf.length() == 0 || source.loca.length() == 0 || source.hmtx.length() == 0) {
    return VarFault::unsupported;
  }
  static_assert(kMaxGlyphs > 0xFFFF);
  StaticFont font{};
  font.instance = &instance;
  font.axes = &axes;
  font.user = &user;
  font.workspace = &workspace;
  if (!selectTables(source, font)) return VarFault::damaged;
  startKeepingBounds(workspace);
  const VarFault fault = emitFont(font, sink);
  stopKeepingBounds(workspace);
  return fault;
}

}  // namespace orvale
