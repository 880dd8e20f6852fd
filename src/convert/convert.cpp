// The spine of one conversion: the file header, the table directory, and the readers in the
// fixed order of each road.
#include <cstring>

#include "base/big_endian.h"
#include "base/console.h"
#include "convert/conversion.h"
#include "convert/encoded_codes.h"
#include "convert/encoded_font.h"
#include "convert/instance.h"
#include "convert/layout_glyphs.h"
#include "convert/reading.h"
#include "outline/glyf.h"
#include "pl/comments.h"
#include "pl/metrics.h"
#include "pl/pl_text.h"
#include "sfnt/readers.h"

namespace orvale {

namespace {

// A table's reader in a conversion: it finds the input positioned at the table's offset and
// takes from the workspace what it works in; returns 0, or -1 after its own message.
using TableReader = std::int16_t (*)(std::uint32_t tableOffset, Workspace& work);

struct TableRow {
  Tag tag;
  bool required;
  TableReader reader;  // nullptr: read through views, not by a reader of its own
};

std::int16_t readName(std::uint32_t offset, Workspace& work) {
  return readNameTable(offset, work.job, work.scratch);
}
std::int16_t readHead(std::uint32_t offset, Workspace& work) {
  return readHeadTable(offset, work.job);
}
std::int16_t readHhea(std::uint32_t offset, Workspace& work) {
  return readHheaTable(offset, work.job);
}
std::int16_t readOS2(std::uint32_t offset, Workspace& work) {
  return readOS2Table(offset, work.job);
}
std::int16_t readPost(std::uint32_t offset, Workspace& work) {
  return readPostTable(offset, work.job);
}
std::int16_t readHmtx(std::uint32_t offset, Workspace& work) {
  return readHmtxTable(offset, work.job);
}
std::int16_t readLoca(std::uint32_t offset, Workspace& work) {
  return readLocaTable(offset, work.job);
}
std::int16_t readGlyf(std::uint32_t offset, Workspace& work) {
  return readGlyfTable(offset, work.job);
}

// The byte road maps codes through a format-0 subtable; the encoding road by glyph names.
std::int16_t readCmap(std::uint32_t offset, Workspace& work) {
  FontJob& job = work.job;
  if (job.settings->encoding == nullptr) {
    return readCmapTable(offset, tableView(work.directory, job.input, makeTag("cmap")), job);
  }
  if (readCmapVersion(job) != 0) return -1;
  return readEncodedCmap(work);
}

// The byte road writes its LIGTABLE from the kern table at once; the encoding road keeps where
// the pairs are for the LIGTABLE that ends the conversion.
std::int16_t readKern(std::uint32_t, Workspace& work) {
  FontJob& job = work.job;
  const KernSubtable subtable = findKernSubtable(job);
  if (job.settings->encoding != nullptr) {
    work.layout.kernSubtable = subtable;
    return 0;
  }
  if (!subtable.found) return 0;
  KernSubtablePairs pairs(job.input, subtable.pairsStart, subtable.nPairs);
  return writeLigTable(job, pairs, work.scratch, work.streamed);
}

// The encoding road's layout tables: GSUB chooses the codes' glyphs and their ligatures before
// the metrics are read; GPOS gives the pair kerning among the glyphs that have codes, for the
// LIGTABLE that ends the conversion.
std::int16_t readGpos(std::uint32_t, Workspace& work) {
  LayoutRecords& layout = work.layout;
  readGposKerning(work.job, tableView(work.directory, work.job.input, makeTag("GPOS")),
                  layout.classes, layout.variations, layout.codedSet, layout.gposKerning,
                  layout.gpos);
  return 0;
}
std::int16_t readGsub(std::uint32_t, Workspace& work) { return readGsubGlyphs(work); }

std::int16_t readCff(std::uint32_t, Workspace& work) { return readCffTable(work.job, work.cff); }

constexpr TableRow kTableRows[] = {
    {makeTag("name"), true, readName},
    {makeTag("head"), true, readHead},
    {makeTag("post"), true, readPost},
    {makeTag("OS/2"), true, readOS2},
    {makeTag("cmap"), true, readCmap},
    {makeTag("hhea"), true, readHhea},
    {makeTag("hmtx"), true, readHmtx},
    {makeTag("loca"), true, readLoca},
    {makeTag("glyf"), true, readGlyf},
    {makeTag("kern"), false, readKern},
    // The encoding road's: maxp and GDEF are read through views, not by a reader of their own.
    {makeTag("maxp"), false, nullptr},
    {makeTag("GDEF"), false, nullptr},
    {makeTag("GPOS"), false, readGpos},
    {makeTag("GSUB"), false, readGsub},
    // OpenType fonts with PostScript outlines: CFF stands where loca and glyf stand.
    {makeTag("CFF "), true, readCff},
    {makeTag("CFF2"), true, readCff},
};

// The order in which the tables before the character entries are read; each reader finds what
// it needs already stored by the readers ahead of it. First the tables that find the codes'
// glyphs, then (after the layout tables have chosen glyphs in the encoding road) the metrics.
constexpr Tag kGlyphReadingOrder[] = {
    makeTag("name"), makeTag("head"), makeTag("hhea"),
    makeTag("OS/2"), makeTag("post"), makeTag("cmap"),
};
constexpr Tag kMetricsReadingOrder[] = {makeTag("hmtx"), makeTag("loca"), makeTag("glyf")};
// The same for an OpenType font with PostScript outlines (the encoding road only), in a CFF
// table or, for a variable font, a CFF2 table.
constexpr Tag kCffMetricsReadingOrder[] = {makeTag("hmtx"), makeTag("CFF ")};
constexpr Tag kCff2MetricsReadingOrder[] = {makeTag("hmtx"), makeTag("CFF2")};

// maxp table: 0 uint32 version, 4 uint16 numGlyphs. Without it any glyph number may be used.
std::uint32_t glyphCountOf(const TableView& maxp) {
  std::uint16_t numGlyphs = 0;
  return maxp.u16(4, numGlyphs) ? numGlyphs : 65536u;
}

// What to do with a file whose sfnt version is refused but names a known kind of font file. The
// encoding road reads collections: a collection in the byte road is pointed there.
void writeSfntHint(const FontJob& job, std::uint32_t version) {
  const char* hint = nullptr;
  if (version == 0x4F54544F) {  // OTTO, read in the encoding road only
    hint =
        "This is an OpenType font with PostScript outlines: try `-e' flag with an encoding "
        "file, for example `-e ec.enc'.\n";
  } else if (version == kCollectionTag && job.settings->encoding == nullptr) {
    hint =
        "This is a font collection (.ttc): try `-e' flag with an encoding file, for example "
        "`-e ec.enc', which reads each of its fonts.\n";
  } else if (version == 0x774F4646 || version == 0x774F4632) {  // wOFF, wOF2
    hint = "This is a compressed web font (WOFF): unpack it into a .ttf or .otf file first.\n";
  }
  if (hint != nullptr) std::fputs(hint, job.settings->console);
}

// Offset table (12 bytes at the start of the font's table directory), then numTables directory
// entries:
//   0  uint32  sfnt version, must be 0x00010000
//   4  uint16  numTables
//   6  uint16  searchRange, entrySelector, rangeShift (ignored)
// The encoding road also reads the fonts of a collection, whose header tells where each font's
// directory starts; the byte road refuses a collection.
std::int16_t convert(Workspace& work, const ConversionRequest& request) {
  FontJob& job = work.job;
  const Settings& settings = *job.settings;
  forgetTables(work.directory);
  job.currentTag = 0;
  job.valuesBeyondTfm = 0;
  job.featuresFound = 0;
  work.instance.active = false;
  job.familyName[0] = '\0';
  job.slanted = false;

  FaceDirectory face{false, 1, 0};
  if (settings.encoding != nullptr && findFaceDirectory(job, request.face, true, face) < 0) {
    return -1;
  }
  char fileName[kPathBufferSize];
  std::snprintf(fileName, sizeof fileName, "%s", request.baseName);
  balanceParentheses(fileName);
  if (face.collection) {
    infoComment(job, 0, "FileName: %s, font %d of %lu", fileName, static_cast<int>(request.face),
                static_cast<unsigned long>(face.faceCount));
  } else {
    infoComment(job, 0, "FileName: %s", fileName);
  }

  seekTo(job.input, face.start);
  const std::uint32_t version = readU32(job.input);
  // The encoding road also reads OpenType fonts with PostScript outlines (sfnt version OTTO).
  const bool postScriptOutlines = settings.encoding != nullptr && version == 0x4F54544F;
  job.cffOutlines = postScriptOutlines;
  job.spaceFound = false;
  if (version != 0x00010000 && !postScriptOutlines) {
    reportFault(job, "Unsupported version of sfnt %lX\n", static_cast<unsigned long>(version));
    writeSfntHint(job, version);
    return -1;
  }
  const std::uint16_t numTables = readU16(job.input);
  readU16(job.input);
  readU16(job.input);
  readU16(job.input);
  readTableDirectory(job.input, numTables, work.directory);
  if (settings.encoding != nullptr && openInstance(work, request, face.start, true) < 0) return -1;
  const bool cff2 = postScriptOutlines && foundTable(work.directory, makeTag("CFF ")) == nullptr &&
                    foundTable(work.directory, makeTag("CFF2")) != nullptr;
  forgetCffTable(work.cff, tableView(work.directory, job.input, makeTag(cff2 ? "CFF2" : "CFF ")),
                 cff2, work.instance.active ? &work.instance.instance.location : nullptr);

  job.glyphCount = settings.encoding != nullptr
                       ? glyphCountOf(tableView(work.directory, job.input, makeTag("maxp")))
                       : 65536u;

  for (const Tag tag : kGlyphReadingOrder) {
    if (readTable(tag, work) < 0) return -1;
  }
  if (settings.encoding != nullptr && chooseLayoutGlyphs(work) < 0) return -1;
  if (cff2) {
    for (const Tag tag : kCff2MetricsReadingOrder) {
      if (readTable(tag, work) < 0) return -1;
    }
  } else if (postScriptOutlines) {
    for (const Tag tag : kCffMetricsReadingOrder) {
      if (readTable(tag, work) < 0) return -1;
    }
  } else {
    for (const Tag tag : kMetricsReadingOrder) {
      if (readTable(tag, work) < 0) return -1;
    }
  }
  job.currentTag = 0;
  if (applyInstance(work, postScriptOutlines) < 0) return -1;
  indexCodesByGlyph(job);
  writePlMetrics(job);
  const std::int16_t result = settings.encoding != nullptr
                                  ? finishEncodedFont(work, request.companion)
                                  : readTable(makeTag("kern"), work);
  if (result < 0) return -1;
  if (job.valuesBeyondTfm > 0) {
    reportFault(job,
                "%d value(s) lie beyond what a TFM file holds (16 times the design size); each is "
                "written as the nearest value it holds.\n",
                job.valuesBeyondTfm);
  }
  return 0;
}

}  // namespace

std::int16_t readTable(Tag tag, Workspace& work) {
  const TableRow* row = nullptr;
  for (const TableRow& candidate : kTableRows) {
    if (candidate.tag == tag) {
      row = &candidate;
      break;
    }
  }
  if (row == nullptr) return 0;

  char text[5];
  tagText(tag, text);
  FontJob& job = work.job;
  const TableLocation* table = foundTable(work.directory, tag);
  if (row->required && table == nullptr) {
    return reportFault(job, "Entry of `%s' is required but not found.\n", text);
  }
  if (table == nullptr || row->reader == nullptr) return 0;

  job.currentTag = tag;
  progressMessage(*job.settings, "Reading the `%s' table.\n", text);
  seekTo(job.input, table->offset);
  return row->reader(table->offset, work);
}

ConversionResult convertFont(const Settings& settings, Workspace& work,
                             const ConversionRequest& request) {
  FontJob& job = work.job;
  job.settings = &settings;
  job.inputPath = request.inputPath;
  job.input = request.font;
  job.output = request.pl;
  job.features = request.features;
  ConversionResult result{};
  result.status = convert(work, request);
  if (result.status != 0) return result;
  result.featuresApplied = job.featuresFound;
  FontStyle& style = result.style;
  std::memcpy(style.family, job.familyName, sizeof style.family);
  style.weightClass = job.usWeightClass;
  style.widthClass = job.usWidthClass;
  style.fsSelection = job.fsSelection;
  style.os2Version = job.os2Version;
  style.slanted = job.slanted;
  style.monospaced = job.isFixedPitch != 0;
  style.postScriptOutlines = job.cffOutlines;
  for (int code = 0; code < kCodeCount; ++code) {
    if (isMapped(job, code)) {
      result.codesWithGlyphs[code / 8] =
          static_cast<std::uint8_t>(result.codesWithGlyphs[code / 8] | (1u << (code % 8)));
    }
  }
  return result;
}

}  // namespace orvale
