#include "convert/encoded_font.h"

#include <cstdio>

#include "base/console.h"
#include "convert/driver_names.h"
#include "convert/reading.h"

namespace orvale {

std::int16_t finishEncodedFont(Workspace& work, CompanionNames* companion) {
  FontJob& job = work.job;
  LayoutRecords& layout = work.layout;
  const Encoding& encoding = *job.settings->encoding;
  // GDEF, read before GSUB chose the codes' glyphs, gives the classes of the glyphs they ended
  // up with; GSUB's ligature rules among them are made by then.
  codedGlyphs(job, layout.codedSet);
  classifyGlyphs(layout.codedSet, layout.classes);
  layout.gposKerning.kernFeature = false;
  if (readTable(makeTag("GPOS"), work) < 0) return -1;

  // The kerns come from GPOS when its `kern' feature has lookups for the script, as a shaper
  // takes them; else from the kern table.
  GposKernPairs gposPairs(layout.gposKerning);
  KernSubtablePairs kernTable(job.input, 0, 0);
  KernPairSource* kerns = nullptr;
  if (layout.gposKerning.kernFeature) {
    kerns = &gposPairs;
  } else {
    layout.kernSubtable = KernSubtable{false, 0, 0};
    if (readTable(makeTag("kern"), work) < 0) return -1;
    const KernSubtable& subtable = layout.kernSubtable;
    kernTable = KernSubtablePairs(job.input, subtable.pairsStart, subtable.nPairs);
    if (subtable.found) kerns = &kernTable;
  }
  job.currentTag = 0;

  for (int i = 0; i < layout.gsubRules.count; ++i) {
    const LigatureRule& rule = layout.gsubRules.rule[i];
    layout.ligatures[i] = GlyphLigature{rule.first, rule.second, rule.ligature};
  }
  writeEncodedLigTable(job, encoding, kerns, layout.ligatures, layout.gsubRules.count,
                       work.ligTable);
  if (companion != nullptr) {
    findDriverNames(work, encoding, *companion);
    // An instance goes by its own PostScript name.
    const char* const instanceName = work.instance.names.postScriptName;
    if (work.instance.active && instanceName[0] != '\0') {
      std::snprintf(companion->postScriptName, sizeof companion->postScriptName, "%s",
                    instanceName);
    }
  }
  // pdfTeX 1.40.24 refuses a TrueType font whose OS/2 table is newer than version 3.
  if (job.settings->mapLines && !job.cffOutlines && job.os2Version > 3) {
    reportFault(job,
                "pdfTeX 1.40.24 and older stop at this font's OS/2 table (version %u); dvipdfmx "
                "takes it, see `Unicode fonts' in the README.\n",
                static_cast<unsigned>(job.os2Version));
  }
  return 0;
}

}  // namespace orvale
