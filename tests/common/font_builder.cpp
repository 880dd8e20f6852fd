#include "font_builder.h"

#include <stdexcept>
#include <utility>

namespace fixture {

Writer& Writer::u8(unsigned value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  return *this;
}
Writer& Writer::u16(unsigned value) { return u8(value >> 8).u8(value); }
Writer& Writer::u32(std::uint32_t value) { return u16(value >> 16).u16(value & 0xFFFF); }
Writer& Writer::raw(const Bytes& data) {
  bytes.insert(bytes.end(), data.begin(), data.end());
  return *this;
}
Writer& Writer::text(const std::string& data) {
  bytes.insert(bytes.end(), data.begin(), data.end());
  return *this;
}
Writer& Writer::zeros(std::size_t count) {
  bytes.insert(bytes.end(), count, 0);
  return *this;
}

std::uint32_t tagNumber(const std::string& tag) {
  if (tag.size() != 4) throw std::invalid_argument("a tag has four characters: " + tag);
  std::uint32_t number = 0;
  for (const char c : tag) number = (number << 8) | static_cast<std::uint8_t>(c);
  return number;
}

Bytes buildFont(const std::vector<Table>& tables, std::uint32_t sfntVersion) {
  Writer font;
  font.u32(sfntVersion).u16(static_cast<unsigned>(tables.size())).u16(0).u16(0).u16(0);
  std::uint32_t offset = static_cast<std::uint32_t>(12 + 16 * tables.size());
  std::vector<std::uint32_t> offsets;
  for (const Table& table : tables) {
    offsets.push_back(offset);
    offset += static_cast<std::uint32_t>((table.data.size() + 3) / 4 * 4);
  }
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const Table& table = tables[i];
    font.u32(tagNumber(table.tag)).u32(0).u32(table.offset.value_or(offsets[i]));
    font.u32(static_cast<std::uint32_t>(table.data.size()));
  }
  for (const Table& table : tables) {
    font.raw(table.data).zeros((4 - table.data.size() % 4) % 4);
  }
  return font.bytes;
}

Bytes buildCollection(const std::vector<CollectionFont>& fonts, std::uint16_t majorVersion) {
  Writer file;
  file.text("ttcf").u16(majorVersion).u16(0).u32(static_cast<std::uint32_t>(fonts.size()));
  std::size_t at = 12 + 4 * fonts.size() + (majorVersion >= 2 ? 12 : 0);
  std::vector<std::uint32_t> directories;
  for (const CollectionFont& font : fonts) {
    directories.push_back(static_cast<std::uint32_t>(at));
    at += 12 + 16 * font.tables.size();
  }
  for (const std::uint32_t directory : directories) file.u32(directory);
  if (majorVersion >= 2) file.u32(0).u32(0).u32(0);
  // Where each distinct table lies.
  std::vector<std::pair<const Table*, std::uint32_t>> stored;
  std::vector<std::vector<std::uint32_t>> offsets(fonts.size());
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    for (const Table& table : fonts[f].tables) {
      std::uint32_t offset = 0;
      bool found = false;
      for (const auto& [earlier, place] : stored) {
        if (earlier->tag == table.tag && earlier->data == table.data) {
          offset = place;
          found = true;
        }
      }
      if (!found) {
        offset = static_cast<std::uint32_t>(at);
        stored.emplace_back(&table, offset);
        at += (table.data.size() + 3) / 4 * 4;
      }
      offsets[f].push_back(offset);
    }
  }
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    const std::vector<Table>& tables = fonts[f].tables;
    file.u32(fonts[f].sfntVersion).u16(static_cast<unsigned>(tables.size())).u16(0).u16(0).u16(0);
    for (std::size_t i = 0; i < tables.size(); ++i) {
      file.u32(tagNumber(tables[i].tag)).u32(0).u32(tables[i].offset.value_or(offsets[f][i]));
      file.u32(static_cast<std::uint32_t>(tables[i].data.size()));
    }
  }
  for (const auto& [table, place] : stored) {
    file.raw(table->data).zeros((4 - table->data.size() % 4) % 4);
  }
  return file.bytes;
}

Bytes headTable(const HeadValues& v) {
  Writer w;
  w.u32(v.version).u32(0x00010000).u32(0).u32(v.magicNumber).u16(0).u16(v.unitsPerEm);
  w.u32(0).u32(0).u32(0).u32(0);          // created, modified
  w.s16(0).s16(-200).s16(1000).s16(900);  // bounding box
  w.u16(v.macStyle).u16(8).s16(2).s16(v.indexToLocFormat).s16(0);
  return w.bytes;
}

Bytes hheaTable(const HheaValues& v) {
  Writer w;
  w.u32(v.version);
  for (int i = 0; i < 14; ++i) w.u16(0);
  w.u16(v.metricDataFormat).u16(v.numberOfHMetrics);
  return w.bytes;
}

Bytes os2Table(const Os2Values& v) {
  Writer w;
  w.u16(v.version).s16(500).u16(v.usWeightClass).u16(v.usWidthClass);
  for (int i = 0; i < 12; ++i) w.u16(0);
  w.zeros(10).zeros(16).text("TEST").u16(v.fsSelection);
  for (int i = 0; i < 7; ++i) w.u16(0);
  return w.bytes;
}

Bytes postTable(const PostValues& v) {
  Writer w;
  w.u32(v.format).s16(v.angleInteger).u16(v.angleFraction);
  w.s16(v.underlinePosition).s16(v.underlineThickness);
  w.u32(v.isFixedPitch).u32(v.minMemType42).u32(v.maxMemType42);
  w.u32(v.minMemType1).u32(v.maxMemType1);
  return w.bytes;
}

Bytes postTableWithNames(const PostValues& values, const std::vector<std::string>& names) {
  PostValues header = values;
  header.format = 0x00020000;
  Writer w;
  w.raw(postTable(header)).u16(static_cast<unsigned>(names.size()));
  std::vector<std::string> strings;
  for (const std::string& name : names) {
    if (!name.empty() && name[0] == '#') {
      w.u16(static_cast<unsigned>(std::stoul(name.substr(1))));
      continue;
    }
    w.u16(static_cast<unsigned>(258 + strings.size()));
    strings.push_back(name);
  }
  for (const std::string& text : strings) w.u8(static_cast<unsigned>(text.size())).text(text);
  return w.bytes;
}

Bytes maxpTable(std::uint16_t numGlyphs) { return Writer().u32(0x00005000).u16(numGlyphs).bytes; }

Bytes nameTable(const std::vector<NameRecord>& records) {
  Writer w;
  const unsigned stringOffset = static_cast<unsigned>(6 + 12 * records.size());
  w.u16(0).u16(static_cast<unsigned>(records.size())).u16(stringOffset);
  Writer storage;
  for (const NameRecord& r : records) {
    const unsigned offset = static_cast<unsigned>(storage.bytes.size());
    w.u16(r.platformID).u16(0).u16(r.languageID).u16(r.nameID);
    w.u16(r.length.value_or(static_cast<std::uint16_t>(r.text.size())));
    w.u16(r.offset.value_or(static_cast<std::uint16_t>(offset)));
    storage.text(r.text);
  }
  return w.raw(storage.bytes).bytes;
}

CmapSubtable byteEncoding(const std::map<int, int>& codeToGlyph, std::uint16_t version) {
  CmapSubtable subtable;
  subtable.format = 0;
  subtable.version = version;
  subtable.body.assign(256, 0);
  for (const auto& [code, glyph] : codeToGlyph) {
    subtable.body.at(static_cast<std::size_t>(code)) = static_cast<std::uint8_t>(glyph);
  }
  return subtable;
}

static Bytes subtableBytes(const CmapSubtable& s) {
  if (s.whole) return *s.whole;
  Writer w;
  w.u16(s.format).u16(static_cast<unsigned>(6 + s.body.size())).u16(s.version).raw(s.body);
  return w.bytes;
}

Bytes cmapTable(const std::vector<CmapSubtable>& subtables, std::uint16_t version) {
  Writer w;
  w.u16(version).u16(static_cast<unsigned>(subtables.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(4 + 8 * subtables.size());
  for (const CmapSubtable& s : subtables) {
    w.u16(s.platformID).u16(s.encodingID).u32(offset);
    offset += static_cast<std::uint32_t>(subtableBytes(s).size());
  }
  for (const CmapSubtable& s : subtables) w.raw(subtableBytes(s));
  return w.bytes;
}

namespace {

struct Run {
  std::uint32_t first;
  std::uint32_t last;
  int glyph;  // of the first character
};

// Runs of consecutive characters with consecutive glyphs.
std::vector<Run> runsOf(const CharMap& map) {
  std::vector<Run> runs;
  for (const auto& [character, glyph] : map) {
    if (!runs.empty() && runs.back().last + 1 == character &&
        runs.back().glyph + static_cast<int>(character - runs.back().first) == glyph) {
      runs.back().last = character;
    } else {
      runs.push_back({character, character, glyph});
    }
  }
  return runs;
}

// A subtable given whole, header included, under the given platform and encoding IDs.
CmapSubtable wholeSubtable(std::uint16_t format, std::uint16_t platformID, std::uint16_t encodingID,
                           Bytes whole) {
  CmapSubtable subtable;
  subtable.format = format;
  subtable.platformID = platformID;
  subtable.encodingID = encodingID;
  subtable.whole = std::move(whole);
  return subtable;
}

}  // namespace

CmapSubtable unicodeFormat4(const CharMap& map, std::uint16_t platformID, std::uint16_t encodingID,
                            bool rangeOffsets, std::int16_t arrayDelta) {
  std::vector<Run> runs = runsOf(map);
  if (runs.empty() || runs.back().last != 0xFFFF) runs.push_back({0xFFFF, 0xFFFF, 0});
  const unsigned segCount = static_cast<unsigned>(runs.size());
  Writer ends, starts, deltas, offsets, glyphIds;
  for (unsigned i = 0; i < segCount; ++i) {
    const Run& run = runs[i];
    const bool closing = i + 1 == segCount;
    ends.u16(run.last);
    starts.u16(run.first);
    if (rangeOffsets && !closing) {
      // The offset from this segment's own idRangeOffset field to its glyphs in the array.
      deltas.u16(static_cast<std::uint16_t>(arrayDelta));
      offsets.u16(2 * (segCount - i) + static_cast<unsigned>(glyphIds.bytes.size()));
      for (std::uint32_t c = run.first; c <= run.last; ++c) {
        const int glyph = run.glyph + static_cast<int>(c - run.first);
        glyphIds.u16(static_cast<std::uint16_t>(glyph - arrayDelta));
      }
    } else {
      deltas.u16(static_cast<std::uint16_t>(closing ? 1 : run.glyph - static_cast<int>(run.first)));
      offsets.u16(0);
    }
  }
  Writer w;
  const Bytes arrays = Writer()
                           .raw(ends.bytes)
                           .u16(0)
                           .raw(starts.bytes)
                           .raw(deltas.bytes)
                           .raw(offsets.bytes)
                           .raw(glyphIds.bytes)
                           .bytes;
  w.u16(4).u16(static_cast<unsigned>(14 + arrays.size())).u16(0).u16(2 * segCount);
  w.u16(0).u16(0).u16(0).raw(arrays);  // searchRange and the rest are not used
  return wholeSubtable(4, platformID, encodingID, std::move(w.bytes));
}

CmapSubtable unicodeFormat6(const CharMap& map, std::uint16_t platformID,
                            std::uint16_t encodingID) {
  const std::uint32_t first = map.empty() ? 0 : map.begin()->first;
  const std::uint32_t count = map.empty() ? 0 : map.rbegin()->first - first + 1;
  Writer w;
  w.u16(6).u16(10 + 2 * count).u16(0).u16(first).u16(count);
  for (std::uint32_t c = first; c < first + count; ++c) {
    const auto at = map.find(c);
    w.u16(at == map.end() ? 0u : static_cast<unsigned>(at->second));
  }
  return wholeSubtable(6, platformID, encodingID, std::move(w.bytes));
}

CmapSubtable unicodeFormat12(const CharMap& map, std::uint16_t platformID,
                             std::uint16_t encodingID) {
  const std::vector<Run> runs = runsOf(map);
  Writer w;
  w.u16(12).u16(0).u32(static_cast<std::uint32_t>(16 + 12 * runs.size())).u32(0);
  w.u32(static_cast<std::uint32_t>(runs.size()));
  for (const Run& run : runs)
    w.u32(run.first).u32(run.last).u32(static_cast<std::uint32_t>(run.glyph));
  return wholeSubtable(12, platformID, encodingID, std::move(w.bytes));
}

Bytes hmtxTable(const std::vector<std::uint16_t>& advanceWidths) {
  Writer w;
  for (const std::uint16_t width : advanceWidths) w.u16(width).s16(0);
  return w.bytes;
}

GlyfLoca glyfAndLoca(const std::vector<Glyph>& glyphs, bool longForm) {
  Writer glyf;
  Writer loca;
  auto entry = [&](std::size_t offset) {
    if (longForm) {
      loca.u32(static_cast<std::uint32_t>(offset));
    } else {
      loca.u16(static_cast<unsigned>(offset / 2));
    }
  };
  for (const Glyph& g : glyphs) {
    entry(glyf.bytes.size());
    if (g.hasData) glyf.s16(1).s16(0).s16(g.yMin).s16(g.xMax).s16(g.yMax).u16(0);
  }
  entry(glyf.bytes.size());
  return {glyf.bytes, loca.bytes};
}

Bytes kernTable(const std::vector<KernSubtable>& subtables, std::uint16_t version) {
  Writer w;
  w.u16(version).u16(static_cast<unsigned>(subtables.size()));
  for (const KernSubtable& s : subtables) {
    Writer body;
    if ((s.coverage >> 8) == 0) {
      body.u16(s.nPairs.value_or(static_cast<std::uint16_t>(s.pairs.size())));
      body.u16(6).u16(0).u16(0);  // searchRange, entrySelector, rangeShift
      for (const KernPair& p : s.pairs) body.u16(p.left).u16(p.right).s16(p.value);
    } else {
      body.raw(s.otherBody);
    }
    w.u16(0).u16(static_cast<unsigned>(6 + body.bytes.size())).u16(s.coverage).raw(body.bytes);
  }
  return w.bytes;
}

int FontRecipe::addGlyph(int code, std::uint16_t advanceWidth, std::int16_t yMin,
                         std::int16_t yMax) {
  glyphs.push_back({advanceWidth, yMin, yMax, true});
  const int glyph = static_cast<int>(glyphs.size()) - 1;
  codeToGlyph[code] = glyph;
  return glyph;
}

std::vector<Table> FontRecipe::tables() const {
  HeadValues headValues = head;
  headValues.indexToLocFormat = longLoca ? 1 : headValues.indexToLocFormat;
  HheaValues hheaValues = hhea;
  hheaValues.numberOfHMetrics =
      numberOfHMetrics.value_or(static_cast<std::uint16_t>(glyphs.size()));
  std::vector<std::uint16_t> widths;
  for (const Glyph& g : glyphs) widths.push_back(g.advanceWidth);
  const GlyfLoca outlines = glyfAndLoca(glyphs, longLoca);
  std::vector<Table> list = {
      {"cmap", cmapTable(cmapSubtables.value_or(std::vector{byteEncoding(codeToGlyph)}))},
      {"glyf", outlines.glyf},
      {"head", headTable(headValues)},
      {"hhea", hheaTable(hheaValues)},
      {"hmtx", hmtxTable(widths)},
      {"loca", outlines.loca},
      {"name", nameTable(names)},
      {"OS/2", os2Table(os2)},
      {"post", glyphNames ? postTableWithNames(post, *glyphNames) : postTable(post)},
  };
  if (maxp) list.push_back({"maxp", maxpTable(static_cast<std::uint16_t>(glyphs.size()))});
  if (kern) list.push_back({"kern", kernTable(*kern)});
  return list;
}

std::vector<Table> without(std::vector<Table> tables, const std::string& tag) {
  std::erase_if(tables, [&](const Table& t) { return t.tag == tag; });
  return tables;
}

std::vector<Table> replaced(std::vector<Table> tables, const std::string& tag, const Bytes& data) {
  for (Table& t : tables) {
    if (t.tag == tag) t.data = data;
  }
  return tables;
}

FontRecipe threeGlyphFont() {
  FontRecipe recipe;
  recipe.head.unitsPerEm = 1000;
  recipe.glyphs = {{500, 0, 0, false}, {100, -10, 700}, {200, 0, 600}, {300, -20, 500}};
  return recipe;
}

}  // namespace fixture
