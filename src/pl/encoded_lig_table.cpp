#include "pl/encoded_lig_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/console.h"
#include "pl/comments.h"
#include "pl/pl_text.h"
#include "pl/pl_writer.h"
#include "pl/tfm_values.h"

namespace orvale {

namespace {

bool hasPair(const PairBits& row, int right) {
  return ((row[right / 64] >> (right % 64)) & 1) != 0;
}
void setPair(PairBits& row, int right) { row[right / 64] |= std::uint64_t{1} << (right % 64); }
void clearPair(PairBits& row, int right) { row[right / 64] &= ~(std::uint64_t{1} << (right % 64)); }

const char* const kOpNames[] = {"LIG",   "/LIG",  "/LIG>",  "LIG/",
                                "LIG/>", "/LIG/", "/LIG/>", "/LIG/>>"};

// Adds the step unless a rule for the same pair came first.
void addStep(EncodedLigTables& tables, int left, int right, int result, LigatureOp op,
             int statement) {
  if (hasPair(tables.ligated[left], right) || tables.stepCount == kLigStepMax) return;
  setPair(tables.ligated[left], right);
  tables.steps[tables.stepCount++] =
      LigStep{static_cast<std::int16_t>(left),      static_cast<std::uint8_t>(right),
              static_cast<std::uint8_t>(result),    op,
              static_cast<std::int16_t>(statement), false};
}

// Why a statement cannot act in this font, or nullptr when it can.
const char* statementFault(const FontJob& job, const Encoding& encoding,
                           const LigKernStatement& statement) {
  const std::int16_t sides[] = {statement.left, statement.right, statement.result};
  for (const std::int16_t side : sides) {
    if (side == kNotInEncoding) return "a glyph is not in the encoding";
  }
  if (statement.right == kBoundary && encoding.boundaryChar < 0) {
    return "the encoding sets no boundary character";
  }
  for (const std::int16_t side : sides) {
    if (side >= 0 && (side >= job.settings->charCount || !isMapped(job, side))) {
      return "a glyph is not in the font";
    }
  }
  return nullptr;
}

void addStatementSteps(FontJob& job, const Encoding& encoding, EncodedLigTables& tables) {
  for (int i = 0; i < encoding.statementCount; ++i) {
    const LigKernStatement& statement = encoding.statements[i];
    if (statement.kind != StatementKind::kLigature) continue;
    const char* fault = statementFault(job, encoding, statement);
    if (fault != nullptr) {
      plComment(job, 1, "LIGKERN %s is left out: %s", encoding.texts + statement.text, fault);
      continue;
    }
    // A name at several codes takes part under each of them as an input.
    for (int left = statement.left; left != -1;
         left = left == kBoundary ? -1 : encoding.nextCodeOfName[left]) {
      const int row = left == kBoundary ? kBoundaryRow : left;
      for (int right = statement.right; right != -1;
           right = right == kBoundary ? -1 : encoding.nextCodeOfName[right]) {
        const int next = right == kBoundary ? encoding.boundaryChar : right;
        addStep(tables, row, next, statement.result, statement.op, i);
      }
    }
  }
}

int lowestCodeOfGlyph(const FontJob& job, std::uint16_t glyph) {
  const CodeRows rows = codesOfGlyph(job, glyph);
  return rows.first < rows.end ? job.codesByGlyph.code[rows.first] : -1;
}

void addFontLigatures(const FontJob& job, const GlyphLigature* ligatures, int count,
                      EncodedLigTables& tables) {
  for (int i = 0; i < count; ++i) {
    const GlyphLigature& ligature = ligatures[i];
    const int result = lowestCodeOfGlyph(job, ligature.result);
    if (result < 0) continue;
    const CodeRows lefts = codesOfGlyph(job, ligature.first);
    const CodeRows rights = codesOfGlyph(job, ligature.second);
    for (int l = lefts.first; l < lefts.end; ++l) {
      for (int r = rights.first; r < rights.end; ++r) {
        addStep(tables, job.codesByGlyph.code[l], job.codesByGlyph.code[r], result,
                LigatureOp::kLig, -1);
      }
    }
  }
}

// --- infinite ligature loops ---------------------------------------------------------------------

// What a ligature step keeps of its two characters and how many of the result the cursor passes
// over: the result goes between the left and the right character, each kept or dropped.
struct StepAction {
  bool keepLeft;
  bool keepRight;
  int passOver;
};
StepAction actionOf(LigatureOp op) {
  switch (op) {
    case LigatureOp::kLig: return {false, false, 0};
    case LigatureOp::kKeepLeft: return {true, false, 0};
    case LigatureOp::kKeepLeftSkip: return {true, false, 1};
    case LigatureOp::kKeepRight: return {false, true, 0};
    case LigatureOp::kKeepRightSkip: return {false, true, 1};
    case LigatureOp::kKeepBoth: return {true, true, 0};
    case LigatureOp::kKeepBothSkip: return {true, true, 1};
    case LigatureOp::kKeepBothSkip2: return {true, true, 2};
  }
  return {false, false, 0};
}

// A run of ligatures that does not end within this many steps, or whose characters pile up
// beyond this many, never ends.
constexpr int kLoopStepLimit = 1000;
constexpr int kLoopTextMax = 64;

// The step for the pair, or -1. stepOfPair is never cleared: an entry counts only when it names
// a step of this table, for this pair, that is still in.
int stepAt(const EncodedLigTables& tables, int left, int right) {
  const int index = tables.stepOfPair[left][right];
  if (index < 0 || index >= tables.stepCount) return -1;
  const LigStep& step = tables.steps[index];
  return step.left == left && step.right == right && !step.dropped ? index : -1;
}

// The characters of a run of ligatures: text[0] is the cursor's character, the rest follow it.
struct LoopText {
  int length;
  int text[kLoopTextMax + 3];
};
bool sameText(const LoopText& a, const LoopText& b) {
  return a.length == b.length &&
         std::memcmp(a.text, b.text, sizeof(int) * static_cast<std::size_t>(a.length)) == 0;
}

// Whether TeX, having the left character (or the left boundary) and then the right one, would
// go on making ligatures for ever: the steps run as TeX runs them, with nothing after the pair.
// The run is the same each time it comes back to a text it had: a text seen again (the one kept
// after each power of two of the ligatures is compared with every later one) means it never ends.
bool loopsFrom(const EncodedLigTables& tables, int left, int right) {
  LoopText now{2, {left, right}};
  LoopText kept = now;
  int ligatures = 0;
  for (int steps = 0; steps < kLoopStepLimit; ++steps) {
    int* const text = now.text;
    const int length = now.length;
    if (length < 2) return false;
    const int index = stepAt(tables, text[0], text[1]);
    if (index < 0) {  // no ligature: the cursor moves on
      std::memmove(text, text + 1, sizeof(int) * static_cast<std::size_t>(--now.length));
      continue;
    }
    const LigStep& step = tables.steps[index];
    const StepAction action = actionOf(step.op);
    int made[3];
    int count = 0;
    if (action.keepLeft) made[count++] = text[0];
    made[count++] = step.result;
    if (action.keepRight) made[count++] = text[1];
    const int rest = length - 2;
    if (count - action.passOver + rest > kLoopTextMax) return true;
    std::memmove(text + count - action.passOver, text + 2,
                 sizeof(int) * static_cast<std::size_t>(rest));
    for (int i = action.passOver; i < count; ++i) text[i - action.passOver] = made[i];
    now.length = count - action.passOver + rest;
    if (sameText(now, kept)) return true;
    ++ligatures;
    if ((ligatures & (ligatures - 1)) == 0) kept = now;
  }
  return true;
}

// Leaves out, statement by statement, the LIGKERN steps with which TeX would loop for ever
// (pltotf would clear every ligature of the font), with a warning for each statement. The steps
// of a statement stand together, as do the font's own.
void dropLoopingSteps(FontJob& job, const Encoding& encoding, EncodedLigTables& tables) {
  bool keeping = false;  // ligatures that keep a character are the only ones that can loop
  for (int i = 0; i < tables.stepCount; ++i) keeping |= tables.steps[i].op != LigatureOp::kLig;
  if (!keeping) return;
  for (int i = 0; i < tables.stepCount; ++i) {
    tables.stepOfPair[tables.steps[i].left][tables.steps[i].right] = static_cast<std::int16_t>(i);
  }
  for (int i = 0; i < tables.stepCount; ++i) {
    const LigStep& step = tables.steps[i];
    if (step.dropped || !loopsFrom(tables, step.left, step.right)) continue;
    // Every step of the statement goes, so that what is left is what the statement says or
    // nothing.
    const int statement = step.statement;
    int first = i;
    while (first > 0 && tables.steps[first - 1].statement == statement) --first;
    for (int j = first; j < tables.stepCount && tables.steps[j].statement == statement; ++j) {
      LigStep& other = tables.steps[j];
      other.dropped = true;
      if (other.left < kCodeCount) clearPair(tables.ligated[other.left], other.right);
    }
    reportFault(
        job, "The LIGKERN statement %s would make TeX loop for ever; it is left out.\n",
        statement >= 0 ? encoding.texts + encoding.statements[statement].text : "of the font");
  }
}

// The row of the left code's kerns, given to it now if it has none.
std::int16_t* kernRow(EncodedLigTables& tables, int left) {
  if (tables.kernRowOf[left] < 0) {
    tables.kernRowOf[left] = static_cast<std::int16_t>(tables.kernRowCount++);
  }
  return tables.kern[tables.kernRowOf[left]];
}

// Takes the kern of every code pair of each glyph pair; the first nonzero one wins.
class KernMatrix final : public KernPairSink {
 public:
  KernMatrix(const FontJob& job, EncodedLigTables& tables)
      : job_(job), tables_(tables), lefts_(codesOfGlyph(job, 0)) {}
  bool take(const KernPair* pairs, int count) override {
    const std::uint8_t* const codes = job_.codesByGlyph.code;
    for (const KernPair* pair = pairs; pair != pairs + count; ++pair) {
      if (pair->value == 0) continue;
      // Pairs mostly come sorted by left glyph: its codes are looked up once for the run.
      if (pair->left != leftGlyph_) {
        leftGlyph_ = pair->left;
        lefts_ = codesOfGlyph(job_, pair->left);
      }
      if (lefts_.first == lefts_.end) continue;
      const CodeRows rights = codesOfGlyph(job_, pair->right);
      if (rights.first == rights.end) continue;
      for (int l = lefts_.first; l < lefts_.end; ++l) {
        PairBits& kerned = tables_.kerned[codes[l]];
        std::int16_t* const kern = kernRow(tables_, codes[l]);
        for (int r = rights.first; r < rights.end; ++r) {
          const int right = codes[r];
          if (hasPair(kerned, right)) continue;
          setPair(kerned, right);
          kern[right] = pair->value;
        }
      }
    }
    return true;
  }

 private:
  const FontJob& job_;
  EncodedLigTables& tables_;
  std::uint16_t leftGlyph_ = 0;
  CodeRows lefts_;
};

// The kerns that go into the table, in ascending code pairs: the pairs with a kern, less those
// with a LIG and those the encoding removes, taken 64 right codes at a time.
void collectKernLines(const Encoding& encoding, EncodedLigTables& tables) {
  tables.kernLineCount = 0;
  for (int left = 0; left < kCodeCount; ++left) {
    if (tables.kernRowOf[left] < 0) continue;  // no kerns
    const std::int16_t* const kern = tables.kern[tables.kernRowOf[left]];
    for (int word = 0; word < kCodeCount / 64; ++word) {
      std::uint64_t bits = tables.kerned[left][word] & ~tables.ligated[left][word] &
                           ~encoding.removedKern[left][word];
      for (; bits != 0; bits &= bits - 1) {
        const int right = word * 64 + std::countr_zero(bits);
        tables.kernLines[tables.kernLineCount++] = KernLine{
            static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(right), kern[right]};
      }
    }
  }
}

// Keeps the strongest kerns that the TFM file can hold with the ligature steps; the others are
// taken out, with one warning.
void keepWhatFits(FontJob& job, EncodedLigTables& tables) {
  const int wordsLeft = kTfmWordMax - kTfmOtherWords - tables.stepCount;
  const int count = tables.kernLineCount;
  const KernFit fit = fitKerns(tables.kernLines, count, wordsLeft, kTfmKernMax, tables.amountSeen);
  if (fit.kept == count) return;
  reportFault(job,
              "A TFM file cannot hold all %d kerns; the %d weakest, up to %.7f, are left out.\n",
              count, count - fit.kept, fit.leftOutAmount / static_cast<double>(job.unitsPerEm));
  tables.kernLineCount = fit.kept;
}

// A stable counting sort of the steps by left row.
void groupStepsByLeft(EncodedLigTables& tables) {
  int* const start = tables.leftStart;
  std::fill(start, start + kLeftRows + 1, 0);
  for (int i = 0; i < tables.stepCount; ++i) {
    if (!tables.steps[i].dropped) ++start[tables.steps[i].left + 1];
  }
  for (int row = 0; row < kLeftRows; ++row) start[row + 1] += start[row];
  int next[kLeftRows];
  std::copy(start, start + kLeftRows, next);
  for (int i = 0; i < tables.stepCount; ++i) {
    if (!tables.steps[i].dropped)
      tables.stepsByLeft[next[tables.steps[i].left]++] = tables.steps[i];
  }
}

// The end of a kern amount's KRN line, made once for the amounts seen last. A new generation
// empties every slot; only when the count comes round are they cleared.
void resetAmountTexts(AmountTexts& amounts, std::uint16_t unitsPerEm) {
  amounts.unitsPerEm = unitsPerEm;
  if (++amounts.generation == 0) {
    for (AmountText& slot : amounts.slots) slot.generation = 0;
    amounts.generation = 1;
  }
}

// The slot's text is kAmountTextSize bytes long, its first length of them the line's end; beyond
// tells whether the amount lies beyond what a TFM file holds (the text has the bound then).
const char* amountText(AmountTexts& amounts, std::int16_t value, std::size_t& length,
                       bool& beyond) {
  AmountText& slot = amounts.slots[static_cast<std::uint16_t>(value) % kAmountSlots];
  if (slot.generation != amounts.generation || slot.value != value) {
    const double amount = value / static_cast<double>(amounts.unitsPerEm);
    char text[kRealTextSize];
    std::size_t size = realText(tfmHeld(amount), text);
    text[size++] = ')';
    text[size++] = '\n';
    std::memcpy(slot.text, text, size);
    slot.generation = amounts.generation;
    slot.length = static_cast<std::uint8_t>(size);
    slot.value = value;
    slot.beyond = isBeyondTfm(amount);
  }
  length = slot.length;
  beyond = slot.beyond;
  return slot.text;
}

// The start of each code's KRN line, "  (KRN C a R ", made once: a font writes thousands.
struct KernLineStarts {
  char text[kCodeCount][16];
  std::uint8_t length[kCodeCount];
};
constexpr KernLineStarts kKernLineStarts = [] {
  KernLineStarts starts{};
  for (int code = 0; code < kCodeCount; ++code) {
    char* const text = starts.text[code];
    std::size_t length = 0;
    for (const char c : {' ', ' ', '(', 'K', 'R', 'N', ' '}) text[length++] = c;
    length += charCodeText(code, text + length);
    for (const char c : {' ', 'R', ' '}) text[length++] = c;
    starts.length[code] = static_cast<std::uint8_t>(length);
  }
  return starts;
}();

void writeGroups(FontJob& job, const EncodedLigTables& tables, AmountTexts& amounts) {
  PlWriter out(job.output);
  resetAmountTexts(amounts, job.unitsPerEm);
  int groups = 0;
  int kernLine = 0;
  const auto startGroup = [&]() {
    if (groups == 0) out.text("(LIGTABLE\n");
    if (groups > 0) out.text("  (STOP)\n");
    ++groups;
  };
  const auto writeSteps = [&](int row) {
    for (int i = tables.leftStart[row]; i < tables.leftStart[row + 1]; ++i) {
      const LigStep& step = tables.stepsByLeft[i];
      out.text("  (").text(kOpNames[static_cast<int>(step.op)]).text(" ").code(step.right);
      out.text(" ").code(step.result).text(")\n");
    }
  };
  if (tables.leftStart[kBoundaryRow] < tables.leftStart[kBoundaryRow + 1]) {
    startGroup();
    out.text("  (LABEL BOUNDARYCHAR)\n");
    writeSteps(kBoundaryRow);
  }
  for (int code = 0; code < kCodeCount; ++code) {
    const bool steps = tables.leftStart[code] < tables.leftStart[code + 1];
    const bool kerns = kernLine < tables.kernLineCount && tables.kernLines[kernLine].left == code;
    if (!steps && !kerns) continue;
    startGroup();
    out.text("  (LABEL ").code(code).text(")\n");
    writeSteps(code);
    for (; kernLine < tables.kernLineCount && tables.kernLines[kernLine].left == code; ++kernLine) {
      const KernLine& line = tables.kernLines[kernLine];
      // Both parts are copied whole, their lengths only move the end: a line in two moves.
      std::size_t tail = 0;
      bool beyond = false;
      const char* end = amountText(amounts, line.value, tail, beyond);
      if (beyond) ++job.valuesBeyondTfm;
      char* const at = out.room(sizeof kKernLineStarts.text[0] + kAmountTextSize);
      std::memcpy(at, kKernLineStarts.text[line.right], sizeof kKernLineStarts.text[0]);
      const std::size_t start = kKernLineStarts.length[line.right];
      std::memcpy(at + start, end, kAmountTextSize);
      out.commit(start + tail);
    }
  }
  if (groups > 0) out.text("  (STOP) )\n");
}

}  // namespace

void writeEncodedLigTable(FontJob& job, const Encoding& encoding, KernPairSource* kerns,
                          const GlyphLigature* ligatures, int ligatureCount,
                          EncodedLigTableWork& work) {
  EncodedLigTables& tables = work.tables;
  tables.stepCount = 0;
  std::memset(tables.ligated, 0, sizeof tables.ligated);
  std::memset(tables.kerned, 0, sizeof tables.kerned);
  std::fill(tables.kernRowOf, tables.kernRowOf + kCodeCount, std::int16_t{-1});
  tables.kernRowCount = 0;
  addStatementSteps(job, encoding, tables);
  addFontLigatures(job, ligatures, ligatureCount, tables);
  dropLoopingSteps(job, encoding, tables);
  if (kerns != nullptr) {
    KernMatrix matrix(job, tables);
    kerns->readPairs(matrix);
  }
  collectKernLines(encoding, tables);
  keepWhatFits(job, tables);
  groupStepsByLeft(tables);

  if (encoding.boundaryChar >= 0) {
    PlWriter out(job.output);
    out.text("(BOUNDARYCHAR ").code(encoding.boundaryChar).text(")\n");
  }
  writeGroups(job, tables, work.amounts);
}

}  // namespace orvale
