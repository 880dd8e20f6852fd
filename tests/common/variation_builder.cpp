#include "variation_builder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace var_fixture {

using fixture::Writer;

namespace {

std::uint32_t fixed(double value) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value * 65536)));
}

struct Box {
  bool any = false;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  void add(double x, double y) {
    if (!any) {
      *this = Box{true, x, y, x, y};
      return;
    }
    xMin = std::min(xMin, x);
    yMin = std::min(yMin, y);
    xMax = std::max(xMax, x);
    yMax = std::max(yMax, y);
  }
};

// The points of a glyph as placed in the outermost one (components moved and transformed).
void addGlyphBox(const std::vector<GlyphRecipe>& glyphs, std::uint16_t glyph, double a, double b,
                 double c, double d, double e, double f, Box& box, int depth) {
  if (depth > 8) return;  // a composite that contains itself: the bounds of what else it has
  const GlyphRecipe& recipe = glyphs.at(glyph);
  for (const Contour& contour : recipe.contours) {
    for (const Point& p : contour) box.add(a * p.x + c * p.y + e, b * p.x + d * p.y + f);
  }
  for (const ComponentRecipe& component : recipe.components) {
    double xx = 1, xy = 0, yx = 0, yy = 1;
    const std::vector<int>& t = component.transform;
    if (t.size() == 1) xx = yy = t[0] / 16384.0;
    if (t.size() == 2) {
      xx = t[0] / 16384.0;
      yy = t[1] / 16384.0;
    }
    if (t.size() == 4) {
      xx = t[0] / 16384.0;
      xy = t[1] / 16384.0;
      yx = t[2] / 16384.0;
      yy = t[3] / 16384.0;
    }
    const double ox = component.matchPoints ? 0 : component.x;
    const double oy = component.matchPoints ? 0 : component.y;
    addGlyphBox(glyphs, component.glyph, a * xx + c * xy, b * xx + d * xy, a * yx + c * yy,
                b * yx + d * yy, a * ox + c * oy + e, b * ox + d * oy + f, box, depth + 1);
  }
}

Bytes compositeGlyph(const std::vector<ComponentRecipe>& components, const Box& box,
                     const Bytes& instructions) {
  Writer w;
  w.s16(-1)
      .s16(static_cast<int>(std::floor(box.xMin + 0.5)))
      .s16(static_cast<int>(std::floor(box.yMin + 0.5)))
      .s16(static_cast<int>(std::floor(box.xMax + 0.5)))
      .s16(static_cast<int>(std::floor(box.yMax + 0.5)));
  for (std::size_t i = 0; i < components.size(); ++i) {
    const ComponentRecipe& c = components[i];
    const bool bytes = !c.wordArguments && c.x >= -128 && c.x <= 127 && c.y >= -128 && c.y <= 127;
    unsigned flags = c.matchPoints ? 0 : 0x0002;
    if (!bytes) flags |= 0x0001;
    if (c.transform.size() == 1) flags |= 0x0008;
    if (c.transform.size() == 2) flags |= 0x0040;
    if (c.transform.size() == 4) flags |= 0x0080;
    if (i + 1 < components.size()) flags |= 0x0020;
    if (i + 1 == components.size() && !instructions.empty()) flags |= 0x0100;
    w.u16(flags).u16(c.glyph);
    if (bytes) {
      w.u8(static_cast<unsigned>(c.x) & 0xFF).u8(static_cast<unsigned>(c.y) & 0xFF);
    } else {
      w.s16(c.x).s16(c.y);
    }
    for (const int value : c.transform) w.s16(value);
  }
  if (!instructions.empty()) w.u16(static_cast<unsigned>(instructions.size())).raw(instructions);
  return w.bytes;
}

// Point numbers as differences in runs of at most 128, bytes where every difference of the run
// fits one.
void putPointRuns(Writer& w, const std::vector<int>& points) {
  std::size_t i = 0;
  int last = 0;
  while (i < points.size()) {
    std::size_t end = i;
    int previous = last;
    bool words = false;
    while (end < points.size() && end - i < 128) {
      words = words || points[end] - previous > 255;
      previous = points[end];
      ++end;
    }
    w.u8(static_cast<unsigned>((words ? 0x80 : 0) | (end - i - 1)));
    for (std::size_t k = i; k < end; ++k) {
      const int difference = points[k] - last;
      if (words) {
        w.u16(static_cast<unsigned>(difference));
      } else {
        w.u8(static_cast<unsigned>(difference));
      }
      last = points[k];
    }
    i = end;
  }
}

}  // namespace

Contour box(int x0, int y0, int x1, int y1) {
  return {{x0, y0}, {x0, y1}, {(x0 + x1) / 2, y1 + 40, false}, {x1, y1}, {x1, y0}};
}

Bytes simpleGlyph(const std::vector<Contour>& contours, const Bytes& instructions) {
  Box bounds;
  std::vector<Point> points;
  Writer ends;
  for (const Contour& contour : contours) {
    for (const Point& p : contour) {
      bounds.add(p.x, p.y);
      points.push_back(p);
    }
    ends.u16(static_cast<unsigned>(points.size() - 1));
  }
  Writer w;
  w.s16(static_cast<int>(contours.size())).s16(static_cast<int>(bounds.xMin));
  w.s16(static_cast<int>(bounds.yMin)).s16(static_cast<int>(bounds.xMax));
  w.s16(static_cast<int>(bounds.yMax)).raw(ends.bytes);
  w.u16(static_cast<unsigned>(instructions.size())).raw(instructions);
  // Flags with the short forms; x and y as differences.
  Writer xs, ys;
  int lastX = 0, lastY = 0;
  for (const Point& p : points) {
    unsigned flags = p.onCurve ? 1 : 0;
    const int dx = p.x - lastX;
    const int dy = p.y - lastY;
    if (dx == 0) {
      flags |= 0x10;
    } else if (dx >= -255 && dx <= 255) {
      flags |= 0x02 | (dx > 0 ? 0x10 : 0);
      xs.u8(static_cast<unsigned>(std::abs(dx)));
    } else {
      xs.s16(dx);
    }
    if (dy == 0) {
      flags |= 0x20;
    } else if (dy >= -255 && dy <= 255) {
      flags |= 0x04 | (dy > 0 ? 0x20 : 0);
      ys.u8(static_cast<unsigned>(std::abs(dy)));
    } else {
      ys.s16(dy);
    }
    w.u8(flags);
    lastX = p.x;
    lastY = p.y;
  }
  return w.raw(xs.bytes).raw(ys.bytes).bytes;
}

Bytes fvarTable(const std::vector<AxisRecipe>& axes, const std::vector<InstanceRecipe>& instances) {
  const bool names = std::any_of(instances.begin(), instances.end(),
                                 [](const InstanceRecipe& i) { return i.postScriptNameID; });
  const unsigned instanceSize = static_cast<unsigned>(4 + 4 * axes.size() + (names ? 2 : 0));
  Writer w;
  w.u16(1).u16(0).u16(16).u16(2).u16(static_cast<unsigned>(axes.size())).u16(20);
  w.u16(static_cast<unsigned>(instances.size())).u16(instanceSize);
  for (const AxisRecipe& axis : axes) {
    w.u32(fixture::tagNumber(axis.tag)).u32(fixed(axis.minValue)).u32(fixed(axis.defaultValue));
    w.u32(fixed(axis.maxValue)).u16(0).u16(axis.nameID);
  }
  for (const InstanceRecipe& instance : instances) {
    w.u16(instance.subfamilyNameID).u16(0);
    for (const double value : instance.coordinates) w.u32(fixed(value));
    if (names) w.u16(instance.postScriptNameID.value_or(0xFFFF));
  }
  return w.bytes;
}

Bytes avarTable(const std::vector<SegmentMap>& maps) {
  Writer w;
  w.u16(1).u16(0).u16(0).u16(static_cast<unsigned>(maps.size()));
  for (const SegmentMap& map : maps) {
    w.u16(static_cast<unsigned>(map.size()));
    for (const auto& [from, to] : map) w.s16(from).s16(to);
  }
  return w.bytes;
}

Bytes packedPoints(const std::vector<int>& points) {
  Writer w;
  const std::size_t count = points.size();
  if (count < 128) {
    w.u8(static_cast<unsigned>(count));
  } else {
    w.u8(static_cast<unsigned>(0x80 | (count >> 8))).u8(static_cast<unsigned>(count & 0xFF));
  }
  putPointRuns(w, points);
  return w.bytes;
}

Bytes packedDeltas(const std::vector<int>& deltas) {
  Writer w;
  std::size_t i = 0;
  const auto kind = [](int value) {
    return value == 0 ? 0 : value >= -128 && value <= 127 ? 1 : 2;
  };
  while (i < deltas.size()) {
    const int k = kind(deltas[i]);
    std::size_t end = i;
    while (end < deltas.size() && end - i < 64 && kind(deltas[end]) == k) ++end;
    const unsigned count = static_cast<unsigned>(end - i - 1);
    w.u8((k == 0 ? 0x80 : k == 2 ? 0x40 : 0) | count);
    for (std::size_t j = i; j < end; ++j) {
      if (k == 1) w.u8(static_cast<unsigned>(deltas[j]) & 0xFF);
      if (k == 2) w.s16(deltas[j]);
    }
    i = end;
  }
  return w.bytes;
}

Bytes gvarTable(int axisCount, const std::vector<std::vector<int>>& sharedTuples,
                const std::vector<GlyphVariationRecipe>& glyphs, bool longOffsets) {
  std::vector<Bytes> data;
  for (const GlyphVariationRecipe& glyph : glyphs) {
    if (glyph.tuples.empty()) {
      data.emplace_back();
      continue;
    }
    Writer headers, serialized;
    if (glyph.sharedPoints) serialized.raw(packedPoints(*glyph.sharedPoints));
    for (const TupleRecipe& tuple : glyph.tuples) {
      Writer body;
      const bool privatePoints = tuple.points || !glyph.sharedPoints;
      if (privatePoints) body.raw(packedPoints(tuple.points.value_or(std::vector<int>{})));
      body.raw(packedDeltas(tuple.dx)).raw(packedDeltas(tuple.dy));
      unsigned index = tuple.sharedIndex >= 0 ? static_cast<unsigned>(tuple.sharedIndex) : 0x8000;
      if (!tuple.start.empty()) index |= 0x4000;
      if (privatePoints) index |= 0x2000;
      headers.u16(static_cast<unsigned>(body.bytes.size())).u16(index);
      if (tuple.sharedIndex < 0) {
        for (const int value : tuple.peak) headers.s16(value);
      }
      for (const int value : tuple.start) headers.s16(value);
      for (const int value : tuple.end) headers.s16(value);
      serialized.raw(body.bytes);
    }
    Writer w;
    w.u16(static_cast<unsigned>(glyph.tuples.size()) | (glyph.sharedPoints ? 0x8000 : 0));
    w.u16(static_cast<unsigned>(4 + headers.bytes.size())).raw(headers.bytes);
    w.raw(serialized.bytes);
    if (w.bytes.size() % 2 != 0) w.u8(0);
    data.push_back(w.bytes);
  }
  const std::size_t offsetsSize = (longOffsets ? 4 : 2) * (glyphs.size() + 1);
  const std::size_t sharedOffset = 20 + offsetsSize;
  const std::size_t arrayOffset =
      sharedOffset + 2 * static_cast<std::size_t>(axisCount) * sharedTuples.size();
  Writer w;
  w.u16(1)
      .u16(0)
      .u16(static_cast<unsigned>(axisCount))
      .u16(static_cast<unsigned>(sharedTuples.size()));
  w.u32(static_cast<std::uint32_t>(sharedOffset)).u16(static_cast<unsigned>(glyphs.size()));
  w.u16(longOffsets ? 1 : 0).u32(static_cast<std::uint32_t>(arrayOffset));
  std::size_t offset = 0;
  for (std::size_t i = 0; i <= data.size(); ++i) {
    if (longOffsets) {
      w.u32(static_cast<std::uint32_t>(offset));
    } else {
      w.u16(static_cast<unsigned>(offset / 2));
    }
    if (i < data.size()) offset += data[i].size();
  }
  for (const std::vector<int>& tuple : sharedTuples) {
    for (const int value : tuple) w.s16(value);
  }
  for (const Bytes& bytes : data) w.raw(bytes);
  return w.bytes;
}

Bytes itemVariationStore(int axisCount, const std::vector<RegionRecipe>& regions,
                         const std::vector<VariationDataRecipe>& data) {
  Writer regionList;
  regionList.u16(static_cast<unsigned>(axisCount)).u16(static_cast<unsigned>(regions.size()));
  for (const RegionRecipe& region : regions) {
    for (const auto& [start, peak, end] : region) regionList.s16(start).s16(peak).s16(end);
  }
  std::vector<Bytes> sets;
  for (const VariationDataRecipe& recipe : data) {
    const int narrowMax = recipe.longWords ? 32767 : 127;
    std::size_t wide = static_cast<std::size_t>(recipe.wideColumns);
    for (const std::vector<int>& row : recipe.rows) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i] > narrowMax || row[i] < -narrowMax - 1) wide = std::max(wide, i + 1);
      }
    }
    Writer w;
    w.u16(static_cast<unsigned>(recipe.rows.size()));
    w.u16(static_cast<unsigned>(wide) | (recipe.longWords ? 0x8000 : 0));
    w.u16(static_cast<unsigned>(recipe.regionIndexes.size()));
    for (const int index : recipe.regionIndexes) w.u16(static_cast<unsigned>(index));
    for (const std::vector<int>& row : recipe.rows) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        const bool isWide = i < wide;
        if (recipe.longWords && isWide) w.u32(static_cast<std::uint32_t>(row[i]));
        if (recipe.longWords && !isWide) w.s16(row[i]);
        if (!recipe.longWords && isWide) w.s16(row[i]);
        if (!recipe.longWords && !isWide) w.u8(static_cast<unsigned>(row[i]) & 0xFF);
      }
    }
    sets.push_back(w.bytes);
  }
  Writer w;
  const std::uint32_t regionsOffset = static_cast<std::uint32_t>(8 + 4 * data.size());
  w.u16(1).u32(regionsOffset).u16(static_cast<unsigned>(data.size()));
  std::uint32_t offset = regionsOffset + static_cast<std::uint32_t>(regionList.bytes.size());
  for (const Bytes& set : sets) {
    w.u32(offset);
    offset += static_cast<std::uint32_t>(set.size());
  }
  w.raw(regionList.bytes);
  for (const Bytes& set : sets) w.raw(set);
  return w.bytes;
}

Bytes deltaSetIndexMap(int format, const std::vector<DeltaSetEntry>& entries, int entrySize,
                       int innerBits) {
  Writer w;
  w.u8(static_cast<unsigned>(format))
      .u8(static_cast<unsigned>(((entrySize - 1) << 4) | (innerBits - 1)));
  if (format == 0) {
    w.u16(static_cast<unsigned>(entries.size()));
  } else {
    w.u32(static_cast<std::uint32_t>(entries.size()));
  }
  for (const DeltaSetEntry& entry : entries) {
    const std::uint32_t value = (static_cast<std::uint32_t>(entry.outer) << innerBits) |
                                static_cast<std::uint32_t>(entry.inner);
    for (int i = entrySize - 1; i >= 0; --i) w.u8((value >> (8 * i)) & 0xFF);
  }
  return w.bytes;
}

Bytes hvarTable(const Bytes& store, const std::optional<Bytes>& advanceMap) {
  Writer w;
  const std::uint32_t storeOffset = 20;
  const std::uint32_t mapOffset =
      advanceMap ? storeOffset + static_cast<std::uint32_t>(store.size()) : 0;
  w.u16(1).u16(0).u32(storeOffset).u32(mapOffset).u32(0).u32(0).raw(store);
  if (advanceMap) w.raw(*advanceMap);
  return w.bytes;
}

Bytes mvarTable(const Bytes& store, std::vector<MvarRecord> records) {
  std::sort(records.begin(), records.end(),
            [](const MvarRecord& a, const MvarRecord& b) { return a.tag < b.tag; });
  Writer w;
  const unsigned storeOffset = static_cast<unsigned>(12 + 8 * records.size());
  w.u16(1).u16(0).u16(0).u16(8).u16(static_cast<unsigned>(records.size())).u16(storeOffset);
  for (const MvarRecord& r : records) {
    w.u32(fixture::tagNumber(r.tag))
        .u16(static_cast<unsigned>(r.outer))
        .u16(static_cast<unsigned>(r.inner));
  }
  return w.raw(store).bytes;
}

std::vector<fixture::Table> VarFontRecipe::tables() const {
  Writer glyf, loca, hmtx;
  int maxPoints = 0, maxContours = 0, maxComponents = 0;
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    const GlyphRecipe& recipe = glyphs[g];
    if (longLoca) {
      loca.u32(static_cast<std::uint32_t>(glyf.bytes.size()));
    } else {
      loca.u16(static_cast<unsigned>(glyf.bytes.size() / 2));
    }
    Box bounds;
    addGlyphBox(glyphs, static_cast<std::uint16_t>(g), 1, 0, 0, 1, 0, 0, bounds, 0);
    if (!recipe.contours.empty()) {
      glyf.raw(simpleGlyph(recipe.contours, recipe.instructions));
      int points = 0;
      for (const Contour& c : recipe.contours) points += static_cast<int>(c.size());
      maxPoints = std::max(maxPoints, points);
      maxContours = std::max(maxContours, static_cast<int>(recipe.contours.size()));
    } else if (!recipe.components.empty()) {
      glyf.raw(compositeGlyph(recipe.components, bounds, recipe.instructions));
      maxComponents = std::max(maxComponents, static_cast<int>(recipe.components.size()));
    }
    if (glyf.bytes.size() % 2 != 0) glyf.u8(0);
    // The left side bearing is the glyph's xMin, so the left phantom point is at 0.
    hmtx.u16(recipe.advance).s16(static_cast<int>(std::floor(bounds.xMin + 0.5)));
  }
  if (longLoca) {
    loca.u32(static_cast<std::uint32_t>(glyf.bytes.size()));
  } else {
    loca.u16(static_cast<unsigned>(glyf.bytes.size() / 2));
  }
  fixture::HeadValues head;
  head.unitsPerEm = unitsPerEm;
  head.indexToLocFormat = longLoca ? 1 : 0;
  // Created and modified in 2018 (seconds since 1904), which readers take as a plain date.
  Bytes headBytes = fixture::headTable(head);
  for (const std::size_t at : {std::size_t{20}, std::size_t{28}}) {
    const Bytes date = Writer().u32(0).u32(0xD693A400).bytes;
    std::copy(date.begin(), date.end(), headBytes.begin() + static_cast<long>(at));
  }
  fixture::HheaValues hhea;
  hhea.numberOfHMetrics = static_cast<std::uint16_t>(glyphs.size());
  Bytes hheaBytes = fixture::hheaTable(hhea);
  hheaBytes[19] = 1;  // caretSlopeRise 1
  Writer maxp;
  maxp.u32(0x00010000)
      .u16(static_cast<unsigned>(glyphs.size()))
      .u16(static_cast<unsigned>(maxPoints));
  maxp.u16(static_cast<unsigned>(maxContours)).u16(0).u16(0).u16(2).u16(0).u16(0).u16(0).u16(0);
  maxp.u16(0).u16(0).u16(static_cast<unsigned>(maxComponents)).u16(maxComponents > 0 ? 1 : 0);
  const MetricsRecipe& m = metrics;
  Writer os2;  // version 4
  os2.u16(4).s16(500).u16(m.weightClass).u16(m.widthClass).u16(0);
  os2.s16(650).s16(600).s16(0).s16(75).s16(650).s16(600).s16(0).s16(350);
  os2.s16(m.strikeoutSize).s16(m.strikeoutPosition).s16(0).zeros(10).zeros(16).text("TEST");
  os2.u16(0x40).u16(32).u16(0x7A).s16(m.typoAscender).s16(m.typoDescender).s16(90);
  os2.u16(900).u16(250).u32(1).u32(0).s16(m.xHeight).s16(m.capHeight).u16(0).u16(32).u16(2);
  fixture::PostValues post;
  post.underlinePosition = static_cast<std::int16_t>(m.underlinePosition);
  post.underlineThickness = static_cast<std::int16_t>(m.underlineThickness);
  std::vector<fixture::NameRecord> names = {
      {1, "Var Test"}, {2, "Regular"}, {6, "VarTest-Regular"}};
  for (std::uint16_t id = 256; id < 264; ++id) names.push_back({id, "Name " + std::to_string(id)});
  fixture::CharMap characters;
  for (std::size_t g = 1; g < glyphs.size(); ++g) {
    characters[static_cast<std::uint32_t>(0x40 + g)] = static_cast<int>(g);
  }
  std::vector<fixture::Table> list = {
      {"cmap", fixture::cmapTable({fixture::unicodeFormat4(characters)})},
      {"glyf", glyf.bytes},
      {"head", headBytes},
      {"hhea", hheaBytes},
      {"hmtx", hmtx.bytes},
      {"loca", loca.bytes},
      {"maxp", maxp.bytes},
      {"name", fixture::nameTable(names)},
      {"OS/2", os2.bytes},
      {"post", fixture::postTable(post)},
  };
  if (!axes.empty()) list.push_back({"fvar", fvarTable(axes, instances)});
  if (avar) list.push_back({"avar", avarTable(*avar)});
  if (!variations.empty()) {
    std::vector<GlyphVariationRecipe> all = variations;
    all.resize(glyphs.size());
    list.push_back(
        {"gvar", gvarTable(static_cast<int>(axes.size()), sharedTuples, all, longGvarOffsets)});
  }
  if (hvar) list.push_back({"HVAR", *hvar});
  if (mvar) list.push_back({"MVAR", *mvar});
  for (const fixture::Table& table : extraTables) list.push_back(table);
  return list;
}

}  // namespace var_fixture
