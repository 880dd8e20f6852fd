// The spine of one conversion: file header, table directory, and the readers in fixed order.
#include <cstring>

#include "cli/messages.h"
#include "cli/settings.h"
#include "pl/kern.h"
#include "pl/metrics.h"
#include "pl/pl_text.h"
#include "ttf/big_endian.h"
#include "ttf/readers.h"

namespace orvale {

TableEntry tableList[] = {
    {makeTag("name"), 1, readNameTable, 0, 0},
    {makeTag("head"), 1, readHeadTable, 0, 0},
    {makeTag("post"), 1, readPostTable, 0, 0},
    {makeTag("OS/2"), 1, readOS2Table, 0, 0},
    {makeTag("cmap"), 1, readCmapTable, 0, 0},
    {makeTag("hhea"), 1, readHheaTable, 0, 0},
    {makeTag("hmtx"), 1, readHmtxTable, 0, 0},
    {makeTag("loca"), 1, readLocaTable, 0, 0},
    {makeTag("glyf"), 1, readGlyfTable, 0, 0},
    {makeTag("kern"), 0, readKernTable, 0, 0},
    {0, 0, nullptr, 0, 0},
};

// The order in which the tables before the character entries are read; each reader finds what
// it needs already stored by the readers ahead of it.
static constexpr Tag kReadingOrder[] = {
    makeTag("name"), makeTag("head"), makeTag("hhea"), makeTag("OS/2"), makeTag("post"),
    makeTag("cmap"), makeTag("hmtx"), makeTag("loca"), makeTag("glyf"),
};

void initJobSettings(FontJob& job) {
  job.infoLevel = 0;
  job.designSize = 10.0;
  job.heightAdjust = 0;
  job.depthAdjust = 0;
}

// Offset table (12 bytes at the start of the file), then numTables directory entries:
//   0  uint32  sfnt version, must be 0x00010000
//   4  uint16  numTables
//   6  uint16  searchRange, entrySelector, rangeShift (ignored)
// Directory entry (16 bytes): tag, checkSum (ignored), offset, length (ignored), all uint32.
std::int16_t convertFont(FontJob& job) {
  for (TableEntry* entry = tableList; entry->tag != 0; ++entry) entry->found = 0;
  job.currentTag = 0;

  char fileName[kPathBufferSize];
  std::snprintf(fileName, sizeof fileName, "%s", job.baseName);
  balanceParentheses(fileName);
  infoComment(job, 0, "FileName: %s", fileName);

  const std::uint32_t version = readU32(job.input);
  if (version != 0x00010000) {
    std::fprintf(console, "%s: Unsupported version of sfnt %lX\n", job.inputPath,
                 static_cast<unsigned long>(version));
    return -1;
  }
  const std::uint16_t numTables = readU16(job.input);
  readU16(job.input);
  readU16(job.input);
  readU16(job.input);

  for (unsigned i = 0; i < numTables; ++i) {
    const Tag tag = readU32(job.input);
    readU32(job.input);
    const std::uint32_t offset = readU32(job.input);
    readU32(job.input);
    for (TableEntry* entry = tableList; entry->tag != 0; ++entry) {
      if (entry->tag == tag) {
        entry->offset = offset;
        entry->found = 1;
      }
    }
  }

  for (const Tag tag : kReadingOrder) {
    if (readTable(tag, job) < 0) return -1;
  }
  job.currentTag = 0;
  writePlMetrics(job);
  if (readTable(makeTag("kern"), job) < 0) return -1;
  return 0;
}

std::int16_t readTable(Tag tag, FontJob& job) {
  TableEntry* entry = tableList;
  while (entry->tag != 0 && entry->tag != tag) ++entry;
  if (entry->tag == 0) return 0;

  if (entry->required && !entry->found) {
    std::fprintf(console, "%s: Entry of `", job.inputPath);
    writeTag(tag, console);
    std::fputs("' is required but not found.\n", console);
    return -1;
  }
  if (!entry->found) return 0;

  job.currentTag = tag;
  char text[5];
  tagText(tag, text);
  progressMessage("Reading the `%s' table.\n", text);
  seekTo(job.input, entry->offset);
  return entry->reader(entry->offset, job);
}

}  // namespace orvale
