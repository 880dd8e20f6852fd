// The workspace of a conversion: every large table that one conversion works in, in one record
// that the conversion receives by reference. Nothing of it carries over from one conversion to
// the next; it is only room, reused so that a conversion allocates nothing.
//
// A workspace starts zeroed: `constinit Workspace work{};` in static storage (the command line
// keeps one; it lies in .bss, and a conversion touches only the pages it reaches), or
// value-initialized on the heap (std::make_unique<Workspace>(), as the tests of two threads
// do). Large (about 6.2 MiB): never on a stack.
#pragma once

#include <cstdint>

#include "base/font_job.h"
#include "base/scratch.h"
#include "enc/wanted_names.h"
#include "layout/gdef.h"
#include "layout/gpos.h"
#include "layout/gsub.h"
#include "layout/kern.h"
#include "layout/layout.h"
#include "layout/substitutions.h"
#include "outline/cff_table.h"
#include "pl/encoded_lig_table.h"
#include "pl/lig_table.h"
#include "sfnt/post_names.h"
#include "sfnt/table_directory.h"
#include "variation/axes.h"
#include "variation/instance.h"
#include "variation/variable_font.h"

namespace orvale {

// What the layout tables give for the glyphs that have codes, and where the kern table's pairs
// are: the glyphs that GSUB chooses for the codes before their metrics are read, and the end of
// a conversion in the encoding road.
struct LayoutRecords {
  LayoutGlyphs codedSet;
  GlyphClasses classes;
  FeatureSubstitutions substitutions;
  SetLigatures setLigatures;
  GposKerning gposKerning;
  GposWork gpos;
  LigatureRules gsubRules;
  GsubWork gsub;
  LayoutVariations variations;
  GlyphLigature ligatures[kLigatureRuleMax];
  KernSubtable kernSubtable;
};

// With -m, the font's glyph names glyph by glyph: where each string of a format-2.0 post table
// starts (its length byte), or the SID of each glyph of the CFF charset; and the hash of each
// glyph's name, to find the first glyph of a name quickly.
struct DriverNameWork {
  std::uint32_t stringStart[65536];
  std::uint32_t stringCount;
  std::uint16_t sids[65536];
  std::uint32_t nameHash[65536];
};

// The names of an instance of a variable font: what its files take after the font's stem and
// a hyphen (Bold, wght700), and its PostScript name for the map line.
constexpr int kInstanceNameSize = 64;
struct InstanceNames {
  char label[kInstanceNameSize];
  char postScriptName[kInstanceNameSize];
};

// At a location of a variable font: its tables and design space, the location in user units,
// what gvar, HVAR and MVAR give there, and the work area of the glyphs varied.
struct InstanceRecords {
  bool active;  // the conversion is at a location; else the font is read as it is
  VariableFont font;
  AxisTable axes;
  UserLocation user;
  VariationInstance instance;
  VariationWorkspace glyphs;
  InstanceNames names;
};

struct Workspace {
  // What every conversion touches first.
  FontJob job;
  TableDirectory directory;
  ScratchBuffer scratch;
  // The byte road's streamed kerning (-kr).
  StreamedPairs streamed;
  // The encoding road: codes to glyphs, the outlines of a CFF font, the layout tables, the
  // LIGTABLE, and the names of -m.
  WantedNames wanted;
  PostNameWork postNames;
  CffTable cff;
  LayoutRecords layout;
  EncodedLigTableWork ligTable;
  DriverNameWork driverNames;
  // A variable font at the location of the conversion.
  InstanceRecords instance;
};

}  // namespace orvale
