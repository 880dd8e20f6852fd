/*
 * Builds OpenType GDEF, GSUB and GPOS tables as bytes and runs the layout readers over them. Where
 * a table holds offsets, its builder writes zeros first and fills each one just before appending
 * the part it points to. Offsets inside a subtable count from its own start or from a table within
 * it, so finished subtables can be copied into a lookup anywhere. layoutTable joins scripts,
 * features and lookups around them. For a run, GDEF and the layout table are put into one file
 * image, GDEF is read first because the other readers take its glyph classes and variations, and
 * the results are gathered in a ModuleRun.
 */
#include "layout_builder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <stdexcept>

#include "base/font_input.h"
#include "base/font_job.h"
#include "base/settings.h"
#include "base/table_view.h"
#include "layout/gdef.h"
#include "layout/gpos.h"
#include "layout/gsub.h"
#include "layout/layout.h"
#include "support.h"

namespace layout_fixture {

using fixture::Writer;

namespace {

// Throws instead of letting the offset wrap, so a table grown past 65535 bytes from its base fails
// while it is built and not as a puzzling read later.
std::uint16_t offset16(std::size_t to, std::size_t from) {
  if (to < from || to - from > 0xFFFF) throw std::length_error("an Offset16 does not reach");
  return static_cast<std::uint16_t>(to - from);
}

std::size_t here(const Writer& w) { return w.bytes.size(); }

// Puts an Offset16 at slot that points from base to the end of what is written so far.
void pointHere(Writer& w, std::size_t slot, std::size_t base) {
  // This has to run before the target is appended, while the end of the bytes is still the
  // target's first byte.
  putU16(w.bytes, slot, offset16(here(w), base));
}

}  // namespace

// --- Coverage and ClassDef -----------------------------------------------------------------------

Bytes coverage1(const std::vector<std::uint16_t>& glyphs) {
  // Glyphs are written in the order given, without sorting; the position in the list is the
  // coverage index.
  Writer w;
  w.u16(1).u16(static_cast<unsigned>(glyphs.size()));
  for (const std::uint16_t glyph : glyphs) w.u16(glyph);
  return w.bytes;
}

// For a Coverage table, a range's value is the coverage index of its start glyph, and the caller
// has to supply it. Six bytes follow the four-byte header for each range.
Bytes coverage2(const std::vector<GlyphRange>& ranges) {
  Writer w;
  w.u16(2).u16(static_cast<unsigned>(ranges.size()));
  for (const GlyphRange& range : ranges) w.u16(range.start).u16(range.end).u16(range.value);
  return w.bytes;
}

// The class at position i belongs to glyph startGlyph + i, so a glyph inside the span that has no
// class needs an explicit 0.
Bytes classDef1(std::uint16_t startGlyph, const std::vector<std::uint16_t>& classes) {
  Writer w;
  w.u16(1).u16(startGlyph).u16(static_cast<unsigned>(classes.size()));
  for (const std::uint16_t value : classes) w.u16(value);
  return w.bytes;
}

// The same layout as Coverage format 2, with the class as the value of a range.
Bytes classDef2(const std::vector<GlyphRange>& ranges) { return coverage2(ranges); }

// --- GPOS pair adjustment ------------------------------------------------------------------------

Bytes valueRecord(std::uint16_t format, const Value& value) {
  // A record has one 16-bit word for each bit set in the format, lowest bit first, and no word for
  // a clear bit. A format with kXPlacement and kXAdvance gives four bytes, with the advance at
  // offset 2.
  Writer w;
  if (format & kXPlacement) w.s16(value.xPlacement);
  if (format & kYPlacement) w.s16(value.yPlacement);
  if (format & kXAdvance) w.s16(value.xAdvance);
  if (format & kYAdvance) w.s16(value.yAdvance);
  for (int device = 0; device < 4; ++device) {
    // The four device bits are neighbours, so shifting the first one walks through x placement, y
    // placement, x advance and y advance.
    if (format & (kXPlaDevice << device)) w.u16(value.devices[device]);
  }
  // Reserved bits take a word of filler each, which keeps the record at two bytes per set bit:
  // format 0x0104 gives four bytes.
  const int reserved = std::popcount(static_cast<unsigned>(format & 0xFF00));
  for (int i = 0; i < reserved; ++i) w.u16(0x5A5A);
  return w.bytes;
}

namespace {

// Where a record's XAdvDevice offset lies in the subtable and the VariationIndex table it is to
// point at.
// The offset counts from the table that holds the record: the subtable for format 2, the
// PairSet for format 1.
struct PendingDevice {
  std::size_t slot;
  std::size_t base;
  std::pair<int, int> index;
};

// Call this just before the record is appended, since recordStart is taken from the current end. A
// value without a variation, or a format without the device field, leaves nothing to patch.
void notePendingDevice(std::vector<PendingDevice>& pending, std::size_t recordStart,
                       std::size_t base, std::uint16_t format, const Value& value) {
  if (!value.xAdvanceVariation || (format & kXAdvDevice) == 0) return;
  // The mask keeps the format bits below XAdvDevice, and each one set puts a word in front of it.
  // For format 0x0044 one word, the advance, comes first, so the field lies 2 bytes into the
  // record.
  const std::size_t field = 2 * static_cast<std::size_t>(std::popcount(format & 0x3Fu));
  pending.push_back({recordStart + field, base, *value.xAdvanceVariation});
}

// The VariationIndex tables at the end of the subtable: outer, inner index, deltaFormat 0x8000.
void writePendingDevices(Writer& w, const std::vector<PendingDevice>& pending) {
  // Each entry gets a table of its own, even when two share the same index pair. The offset put in
  // here overwrites the device value that valueRecord wrote.
  for (const PendingDevice& device : pending) {
    pointHere(w, device.slot, device.base);
    w.u16(static_cast<unsigned>(device.index.first))
        .u16(static_cast<unsigned>(device.index.second))
        .u16(0x8000);
  }
}

}  // namespace

// Layout: a ten-byte header, the PairSet offsets, the coverage, the PairSets and last the
// VariationIndex tables. A reader finds a PairSet by coverage index, so firsts follows the order
// of sets. With two sets the offsets lie at 10 and 12, and the coverage starts at 14.
Bytes pairPos1(const std::vector<PairSet>& sets, std::uint16_t valueFormat1,
               std::uint16_t valueFormat2, bool rangeCoverage) {
  std::vector<std::uint16_t> firsts;
  for (const PairSet& set : sets) firsts.push_back(set.first);
  Writer w;
  w.u16(1).u16(0).u16(valueFormat1).u16(valueFormat2).u16(static_cast<unsigned>(sets.size()));
  const std::size_t offsets = here(w);
  w.zeros(2 * sets.size());
  pointHere(w, 2, 0);
  w.raw(coverageOf(firsts, rangeCoverage));
  std::vector<PendingDevice> pending;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const std::size_t set = here(w);
    pointHere(w, offsets + 2 * i, 0);
    w.u16(static_cast<unsigned>(sets[i].pairs.size()));
    for (const Pair& pair : sets[i].pairs) {
      w.u16(pair.second);
      // The base is the PairSet's start and not the subtable's, because device offsets in format 1
      // count from there.
      notePendingDevice(pending, here(w), set, valueFormat1, pair.first);
      w.raw(valueRecord(valueFormat1, pair.first));
      w.raw(valueRecord(valueFormat2, pair.secondValue));
    }
  }
  writePendingDevices(w, pending);
  return w.bytes;
}

// The value records come straight after the sixteen-byte header, one for each pair of classes with
// class2 running fastest. The three offsets at 2, 8 and 10 can be filled once the records are
// written and the end is known.
Bytes pairPos2(const PairClasses& classes) {
  Writer w;
  w.u16(2).u16(0).u16(classes.valueFormat1).u16(classes.valueFormat2).u16(0).u16(0);
  w.u16(classes.class1Count).u16(classes.class2Count);
  std::vector<PendingDevice> pending;
  for (std::size_t class1 = 0; class1 < classes.class1Count; ++class1) {
    for (std::size_t class2 = 0; class2 < classes.class2Count; ++class2) {
      Value value;
      // The values may have fewer rows or columns than the class counts say. The gaps get a
      // default Value, since a left-out record would shift all later ones.
      if (class1 < classes.values.size() && class2 < classes.values[class1].size()) {
        value = classes.values[class1][class2];
      }
      notePendingDevice(pending, here(w), 0, classes.valueFormat1, value);
      w.raw(valueRecord(classes.valueFormat1, value)).raw(valueRecord(classes.valueFormat2, {}));
    }
  }
  pointHere(w, 2, 0);
  w.raw(classes.coverage);
  // An empty class definition is not written and its offset stays 0.
  if (!classes.classDef1.empty()) {
    pointHere(w, 8, 0);
    w.raw(classes.classDef1);
  }
  if (!classes.classDef2.empty()) {
    pointHere(w, 10, 0);
    w.raw(classes.classDef2);
  }
  writePendingDevices(w, pending);
  return w.bytes;
}

// --- GSUB ligature substitution ------------------------------------------------------------------

Bytes ligatureSubst(const std::vector<Ligature>& ligatures, bool rangeCoverage) {
  // Ligatures are grouped by first component, in order of first appearance, and each group keeps
  // the order given. That order matters, as a shaper takes the first ligature in a set that
  // matches. A ligature without components throws at the at(0) below.
  std::vector<std::uint16_t> firsts;
  std::vector<std::vector<const Ligature*>> sets;
  for (const Ligature& ligature : ligatures) {
    std::size_t set = 0;
    while (set < firsts.size() && firsts[set] != ligature.components.at(0)) ++set;
    if (set == firsts.size()) {
      firsts.push_back(ligature.components[0]);
      sets.emplace_back();
    }
    // The pointers lead into the caller's vector, which stays unchanged until the subtable is
    // written.
    sets[set].push_back(&ligature);
  }
  Writer w;
  w.u16(1).u16(0).u16(static_cast<unsigned>(sets.size()));
  const std::size_t setOffsets = here(w);
  w.zeros(2 * sets.size());
  pointHere(w, 2, 0);
  w.raw(coverageOf(firsts, rangeCoverage));
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const std::size_t set = here(w);
    pointHere(w, setOffsets + 2 * i, 0);
    w.u16(static_cast<unsigned>(sets[i].size()));
    const std::size_t ligatureOffsets = here(w);
    w.zeros(2 * sets[i].size());
    for (std::size_t j = 0; j < sets[i].size(); ++j) {
      // Two bases are in use: a LigatureSet's offset counts from the subtable, a Ligature's from
      // its LigatureSet.
      pointHere(w, ligatureOffsets + 2 * j, set);
      const Ligature& ligature = *sets[i][j];
      // The count includes the first component, but the list after it starts with the second,
      // because the coverage already gives the first. Three components therefore write a count of
      // 3 and two glyphs.
      w.u16(ligature.glyph).u16(static_cast<unsigned>(ligature.components.size()));
      for (std::size_t c = 1; c < ligature.components.size(); ++c) w.u16(ligature.components[c]);
    }
  }
  return w.bytes;
}

// As ranges, consecutive glyphs join into one run whose value is the index of its first glyph: 5,
// 6, 7, 10 become 5 to 7 with value 0 and 10 to 10 with value 3.
Bytes coverageOf(const std::vector<std::uint16_t>& glyphs, bool ranges) {
  if (!ranges) return coverage1(glyphs);
  std::vector<GlyphRange> list;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (!list.empty() && list.back().end + 1 == glyphs[i]) {
      list.back().end = glyphs[i];
    } else {
      list.push_back({glyphs[i], glyphs[i], static_cast<std::uint16_t>(i)});
    }
  }
  return coverage2(list);
}

// --- GSUB and GPOS -------------------------------------------------------------------------------

namespace {

void writeLangSys(Writer& w, const LangSys& langSys) {
  w.u16(0).u16(langSys.required).u16(static_cast<unsigned>(langSys.features.size()));
  for (const std::uint16_t feature : langSys.features) w.u16(feature);
}

// Offsets count from the Script table's start. Without a default LangSys the first word stays 0,
// which means there is none.
void writeScript(Writer& w, const Script& script) {
  const std::size_t start = here(w);
  w.u16(0).u16(static_cast<unsigned>(script.languages.size()));
  const std::size_t records = here(w);
  for (const auto& language : script.languages) w.u32(fixture::tagNumber(language.first)).u16(0);
  if (script.defaultLangSys) {
    pointHere(w, start, start);
    writeLangSys(w, *script.defaultLangSys);
  }
  for (std::size_t i = 0; i < script.languages.size(); ++i) {
    // A language record is six bytes, a four-byte tag and then the offset, hence the 4.
    pointHere(w, records + 6 * i + 4, start);
    writeLangSys(w, script.languages[i].second);
  }
}

// Appends one lookup and notes in parts where it and its subtables lie, counted from table. With
// extension set, the lookup itself carries extensionType and the real type moves into each
// extension subtable.
void writeLookup(Writer& w, const Lookup& lookup, std::uint16_t extensionType, std::size_t table,
                 LayoutParts& parts) {
  const std::size_t start = here(w);
  parts.lookup.push_back(static_cast<std::uint32_t>(start - table));
  w.u16(lookup.extension ? extensionType : lookup.type).u16(lookup.flag);
  w.u16(static_cast<unsigned>(lookup.subtables.size()));
  const std::size_t offsets = here(w);
  w.zeros(2 * lookup.subtables.size());
  // This word is part of the lookup's header and present just when flag 0x0010 is set, so it must
  // come right after the offsets and before any subtable.
  if (lookup.flag & 0x0010) w.u16(lookup.markFilteringSet);
  std::vector<std::uint32_t> extensions;
  std::vector<std::uint32_t> subtables;
  if (lookup.extension) {
    // The extension subtables first, then the subtables they point to.
    for (std::size_t i = 0; i < lookup.subtables.size(); ++i) {
      extensions.push_back(static_cast<std::uint32_t>(here(w) - table));
      pointHere(w, offsets + 2 * i, start);
      // Format, real lookup type and a 32-bit offset that is filled when the real subtable's place
      // is known. At eight bytes each, the extension subtables stay within reach of the lookup's
      // 16-bit offsets even when the real ones are large.
      w.u16(1).u16(lookup.type).u32(0);
    }
    for (std::size_t i = 0; i < lookup.subtables.size(); ++i) {
      const std::size_t extension = table + extensions[i];
      // The offset counts from the extension subtable itself, not from the lookup.
      putU32(w.bytes, extension + 4, static_cast<std::uint32_t>(here(w) - extension));
      subtables.push_back(static_cast<std::uint32_t>(here(w) - table));
      w.raw(lookup.subtables[i]);
    }
  } else {
    for (std::size_t i = 0; i < lookup.subtables.size(); ++i) {
      pointHere(w, offsets + 2 * i, start);
      subtables.push_back(static_cast<std::uint32_t>(here(w) - table));
      w.raw(lookup.subtables[i]);
    }
  }
  // Both lists get one entry for each lookup, an empty one where there is no extension, so the
  // same lookup index fits all of them.
  parts.extension.push_back(extensions);
  parts.subtable.push_back(subtables);
}

}  // namespace

namespace {

// FeatureVariations: version 1.0, the record count, the records (ConditionSet and
// FeatureTableSubstitution offsets from here), then each record's parts.
Bytes featureVariationsTable(const std::vector<FeatureVariation>& records) {
  // The table is built in a Writer of its own, so the end position doubles as the offset from its
  // start. Record i lies at 8 + 8 * i, with the ConditionSet offset first and the substitution
  // offset four bytes later.
  Writer w;
  w.u16(1).u16(0).u32(static_cast<std::uint32_t>(records.size()));
  w.zeros(8 * records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const FeatureVariation& record = records[i];
    const std::size_t set = here(w);
    putU32(w.bytes, 8 + 8 * i, static_cast<std::uint32_t>(set));
    w.u16(static_cast<unsigned>(record.conditions.size()));
    w.zeros(4 * record.conditions.size());
    for (std::size_t c = 0; c < record.conditions.size(); ++c) {
      // Condition offsets count from the ConditionSet, unlike the set's own offset above.
      putU32(w.bytes, set + 2 + 4 * c, static_cast<std::uint32_t>(here(w) - set));
      const Condition& condition = record.conditions[c];
      w.u16(condition.format).u16(condition.axis).s16(condition.minValue).s16(condition.maxValue);
    }
    const std::size_t substitution = here(w);
    putU32(w.bytes, 12 + 8 * i, static_cast<std::uint32_t>(substitution));
    w.u16(1).u16(0).u16(static_cast<unsigned>(record.substitutions.size()));
    w.zeros(6 * record.substitutions.size());
    for (std::size_t k = 0; k < record.substitutions.size(); ++k) {
      const auto& [feature, lookups] = record.substitutions[k];
      putU16(w.bytes, substitution + 6 + 6 * k, feature);
      // A substitution record is six bytes, the feature index and then this 32-bit offset. It
      // counts from the FeatureTableSubstitution and leads to a replacement Feature table with its
      // own lookup list.
      putU32(w.bytes, substitution + 8 + 6 * k, static_cast<std::uint32_t>(here(w) - substitution));
      w.u16(0).u16(static_cast<unsigned>(lookups.size()));
      for (const std::uint16_t lookup : lookups) w.u16(lookup);
    }
  }
  return w.bytes;
}

}  // namespace

// The header is ten bytes, or fourteen with feature variations, whose presence also raises the
// minor version to 1. Features refer to lookups, and scripts to features, by index; the indices
// are written as given, without a check against the lists.
Bytes layoutTable(const Layout& layout, std::uint16_t extensionType, LayoutParts* partsOut) {
  LayoutParts parts;
  Writer w;
  const bool variations = !layout.featureVariations.empty();
  w.u16(1).u16(variations ? 1 : 0).u16(0).u16(0).u16(0);
  if (variations) w.u32(0);

  parts.scriptList = static_cast<std::uint32_t>(here(w));
  pointHere(w, 4, 0);
  w.u16(static_cast<unsigned>(layout.scripts.size()));
  for (const Script& script : layout.scripts) w.u32(fixture::tagNumber(script.tag)).u16(0);
  for (std::size_t i = 0; i < layout.scripts.size(); ++i) {
    parts.script.push_back(static_cast<std::uint32_t>(here(w)));
    // The 2 skips the script count and the 4 skips the tag in a six-byte record: the offset of
    // script 1 lies 12 bytes into the list.
    pointHere(w, parts.scriptList + 2 + 6 * i + 4, parts.scriptList);
    writeScript(w, layout.scripts[i]);
  }

  parts.featureList = static_cast<std::uint32_t>(here(w));
  pointHere(w, 6, 0);
  w.u16(static_cast<unsigned>(layout.features.size()));
  for (const Feature& feature : layout.features) w.u32(fixture::tagNumber(feature.tag)).u16(0);
  for (std::size_t i = 0; i < layout.features.size(); ++i) {
    parts.feature.push_back(static_cast<std::uint32_t>(here(w)));
    pointHere(w, parts.featureList + 2 + 6 * i + 4, parts.featureList);
    w.u16(0).u16(static_cast<unsigned>(layout.features[i].lookups.size()));
    for (const std::uint16_t lookup : layout.features[i].lookups) w.u16(lookup);
  }

  parts.lookupList = static_cast<std::uint32_t>(here(w));
  pointHere(w, 8, 0);
  w.u16(static_cast<unsigned>(layout.lookups.size()));
  w.zeros(2 * layout.lookups.size());
  for (std::size_t i = 0; i < layout.lookups.size(); ++i) {
    pointHere(w, parts.lookupList + 2 + 2 * i, parts.lookupList);
    writeLookup(w, layout.lookups[i], extensionType, 0, parts);
  }
  if (variations) {
    // This offset is 32 bits wide, so the feature variations can lie behind lookups of more than
    // 64 KB.
    putU32(w.bytes, 10, static_cast<std::uint32_t>(here(w)));
    w.raw(featureVariationsTable(layout.featureVariations));
  }
  // Set at the very end, so a builder that throws leaves the caller's parts as they were.
  if (partsOut != nullptr) *partsOut = parts;
  return w.bytes;
}

Layout oneScript(std::vector<Feature> features, std::vector<Lookup> lookups,
                 const std::string& script) {
  LangSys langSys;
  // Every feature goes into the script's default LangSys by its index. The indices are gathered
  // before the features are moved away below.
  for (std::size_t i = 0; i < features.size(); ++i) {
    langSys.features.push_back(static_cast<std::uint16_t>(i));
  }
  return Layout{{Script{script, langSys, {}}}, std::move(features), std::move(lookups)};
}

// Lookup type 2 is pair adjustment. All subtables share one lookup, so for a pair the first
// subtable that covers it decides.
Bytes kernTable(const std::vector<Bytes>& subtables, std::uint16_t flag) {
  return layoutTable(oneScript({{"kern", {0}}}, {Lookup{2, flag, subtables}}), kGposExtension);
}

// --- GDEF ----------------------------------------------------------------------------------------

Bytes gdefTable(const Gdef& gdef) {
  // The header grows with the minor version: 12 bytes, 14 from version 2 on and 18 from version 3
  // on. Parts that are empty, or that the version has no field for, are left out. The offsets at 6
  // and 8 stay 0.
  Writer w;
  w.u16(1).u16(gdef.minorVersion).u16(0).u16(0).u16(0).u16(0);
  if (gdef.minorVersion >= 2) w.u16(0);
  if (gdef.minorVersion >= 3) w.u32(0);
  if (!gdef.glyphClassDef.empty()) {
    pointHere(w, 4, 0);
    w.raw(gdef.glyphClassDef);
  }
  if (!gdef.markAttachClassDef.empty()) {
    pointHere(w, 10, 0);
    w.raw(gdef.markAttachClassDef);
  }
  if (gdef.minorVersion >= 2 && !gdef.markGlyphSets.empty()) {
    const std::size_t sets = here(w);
    pointHere(w, 12, 0);
    w.u16(1).u16(static_cast<unsigned>(gdef.markGlyphSets.size()));
    w.zeros(4 * gdef.markGlyphSets.size());
    for (std::size_t i = 0; i < gdef.markGlyphSets.size(); ++i) {
      // Mark glyph set offsets are 32 bits wide and count from the start of this subtable, not of
      // GDEF.
      putU32(w.bytes, sets + 4 + 4 * i, static_cast<std::uint32_t>(here(w) - sets));
      w.raw(gdef.markGlyphSets[i]);
    }
  }
  if (gdef.minorVersion >= 3 && !gdef.variationStore.empty()) {
    putU32(w.bytes, 14, static_cast<std::uint32_t>(here(w)));
    w.raw(gdef.variationStore);
  }
  return w.bytes;
}

// --- patching ------------------------------------------------------------------------------------

std::uint16_t getU16(const Bytes& bytes, std::size_t at) {
  // Big-endian, as in font files. The at() calls throw for a position past the end, here and in
  // the two functions below, so a patch cannot make the table longer.
  return static_cast<std::uint16_t>(bytes.at(at) << 8 | bytes.at(at + 1));
}

void putU16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value >> 8);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value & 0xFF);
}

void putU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  putU16(bytes, at, static_cast<std::uint16_t>(value >> 16));
  putU16(bytes, at + 2, static_cast<std::uint16_t>(value & 0xFFFF));
}

// --- running the module --------------------------------------------------------------------------

namespace {

class CollectingSink final : public orvale::KernPairSink {
 public:
  explicit CollectingSink(ModuleRun& run) : run_(run) {}
  bool take(const orvale::KernPair* pairs, int count) override {
    for (const orvale::KernPair* pair = pairs; pair != pairs + count; ++pair) {
      // The map keeps the last value delivered for a pair, while order records each delivery, so a
      // pair given twice still shows there.
      run_.pairs[{pair->left, pair->right}] = pair->value;
      run_.order.emplace_back(pair->left, pair->right);
    }
    return true;
  }

 private:
  ModuleRun& run_;
};

enum class Input { kMemory, kSmallBuffer };
enum class Table { kGpos, kGsub };

// The tables one after another, as in a font file, each on a four-byte boundary.
struct TableFile {
  Bytes bytes;
  std::uint32_t gdef = 0;
  std::uint32_t layout = 0;
};
TableFile tableFile(const Bytes& gdef, const Bytes& layout) {
  Writer w;
  w.zeros(12);  // room where a font has its header
  TableFile file;
  file.gdef = static_cast<std::uint32_t>(here(w));
  // The outer remainder turns a padding of 4 into 0: a GDEF of 18 bytes gets 2 zeros, one of 16
  // gets none.
  w.raw(gdef).zeros((4 - gdef.size() % 4) % 4);
  file.layout = static_cast<std::uint32_t>(here(w));
  w.raw(layout);
  file.bytes = w.bytes;
  return file;
}

orvale::TableView viewOf(orvale::FontInput* input, std::uint32_t offset, const Bytes& table) {
  // An empty table becomes a default view, not a view of length 0 at an offset.
  if (table.empty()) return orvale::TableView();
  return orvale::TableView(input, offset, static_cast<std::uint32_t>(table.size()));
}

// Runs the readers once over one kind of input. The static objects are shared by all calls, so two
// runs must not overlap. The job is reset here, and its tag is set anew before the glyph classes
// and before the layout table are read.
ModuleRun runOnce(Table which, Input inputKind, const Tables& tables,
                  const std::vector<std::uint16_t>& glyphs, int infoLevel) {
  const Bytes& layout = which == Table::kGpos ? tables.gpos : tables.gsub;
  const TableFile file = tableFile(tables.gdef, layout);
  orvale::FontInput memory;
  orvale::openMemoryInput(memory, file.bytes.data(), file.bytes.size());
  support::InputFile small(file.bytes, 24);
  orvale::FontInput* input = inputKind == Input::kMemory ? &memory : small.input();

  std::FILE* output = std::tmpfile();
  std::FILE* console = std::tmpfile();
  if (output == nullptr || console == nullptr) throw std::runtime_error("tmpfile failed");
  orvale::Settings settings;
  settings.infoLevel = static_cast<std::int16_t>(infoLevel);
  settings.console = console;
  static orvale::FontJob job;
  job = orvale::FontJob{};
  job.settings = &settings;
  job.inputPath = "test.ttf";
  job.input = input;
  job.output = output;

  orvale::LayoutGlyphs set;
  orvale::clearLayoutGlyphs(set);
  for (const std::uint16_t glyph : glyphs) {
    if (!orvale::addLayoutGlyph(set, glyph)) throw std::length_error("over 256 glyphs");
  }
  static orvale::GlyphClasses classes;
  job.currentTag = orvale::makeTag("GDEF");
  orvale::readGlyphClasses(job, viewOf(input, file.gdef, tables.gdef), set, classes);
  static orvale::LayoutVariations variations;
  // Without a location the variations keep this state; GDEF's variation data is read just for a
  // location, with coordinates in axis order.
  orvale::noLayoutVariations(variations);
  if (tables.location.has_value()) {
    orvale::Location location{};
    location.axisCount = static_cast<int>(tables.location->size());
    for (std::size_t i = 0; i < tables.location->size(); ++i) {
      location.coordinates[i] = static_cast<std::int16_t>((*tables.location)[i]);
    }
    orvale::readGdefVariations(job, viewOf(input, file.gdef, tables.gdef), location, variations);
  }
  ModuleRun run;
  if (which == Table::kGpos) {
    static orvale::GposKerning kerning;
    static orvale::GposWork work;
    job.currentTag = orvale::makeTag("GPOS");
    orvale::readGposKerning(job, viewOf(input, file.layout, layout), classes, variations, set,
                            kerning, work);
    // The kerning must be read first, as the pairs are drawn from it. The sink writes straight
    // into run.
    orvale::GposKernPairs source(kerning);
    CollectingSink sink(run);
    source.readPairs(sink);
    run.kernFeature = kerning.kernFeature;
    run.pairCount = kerning.pairCount;
  } else {
    static orvale::LigatureRules rules;
    static orvale::GsubWork work;
    job.currentTag = orvale::makeTag("GSUB");
    orvale::readGsubLigatures(job, viewOf(input, file.layout, layout), classes, variations, set,
                              rules, work);
    for (int i = 0; i < rules.count; ++i) {
      run.rules.emplace_back(rules.rule[i].first, rules.rule[i].second, rules.rule[i].ligature);
    }
    run.rulesFull = rules.full;
  }
  // Both files have to be read before they are closed, because closing a tmpfile deletes it.
  run.comments = support::readAll(output);
  run.console = support::readAll(console);
  std::fclose(output);
  std::fclose(console);
  return run;
}

// The same tables must give the same result however the bytes arrive. Differences are reported
// through EXPECT_EQ, so the test goes on and the caller gets the in-memory result either way.
ModuleRun runBoth(Table which, const Tables& tables, const std::vector<std::uint16_t>& glyphs,
                  int infoLevel, bool bothInputs = true) {
  const ModuleRun memory = runOnce(which, Input::kMemory, tables, glyphs, infoLevel);
  if (!bothInputs) return memory;
  const ModuleRun small = runOnce(which, Input::kSmallBuffer, tables, glyphs, infoLevel);
  EXPECT_EQ(memory.pairs, small.pairs) << "a small input buffer changes the pairs";
  EXPECT_EQ(memory.order, small.order);
  EXPECT_EQ(memory.rules, small.rules) << "a small input buffer changes the rules";
  EXPECT_EQ(memory.comments, small.comments);
  EXPECT_EQ(memory.console, small.console);
  return memory;
}

}  // namespace

ModuleRun runGpos(const Tables& tables, const std::vector<std::uint16_t>& glyphs, int infoLevel) {
  return runBoth(Table::kGpos, tables, glyphs, infoLevel);
}

ModuleRun runGsub(const Tables& tables, const std::vector<std::uint16_t>& glyphs, int infoLevel,
                  bool bothInputs) {
  return runBoth(Table::kGsub, tables, glyphs, infoLevel, bothInputs);
}

// Counts lines and not occurrences: a line that holds the part twice counts once, and an empty
// part matches each line.
int linesWith(const std::string& text, const std::string& part) {
  int count = 0;
  for (const std::string& line : support::lines(text)) {
    if (line.find(part) != std::string::npos) ++count;
  }
  return count;
}

}  // namespace layout_fixture
