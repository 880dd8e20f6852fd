// The working tables of one PL-to-TFM compilation. They live in a record that the caller
// provides (the command line keeps one for the run), so that a compilation allocates nothing.
// The tables follow the TFM file's own layout and pltotf's capacities.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/tfm_limits.h"

namespace orvale {

// pltotf's capacities, as TeX Live builds it.
constexpr int kTfmLigStepMax = 32510;  // steps of the ligature/kern program
constexpr int kTfmParamMax = 254;      // FONTDIMEN parameters
constexpr int kTfmPairMax = 32579;     // character pairs the ligature loop check can hold
constexpr int kTfmHeaderSize = 72;     // 18 header words: no HEADER entries are taken

// A fix_word: a real times 2^20, in 32 bits.
constexpr std::int32_t kUnity = 1 << 20;

// The four kinds of character dimension; each is the head of its list (see DimensionLists).
enum DimensionKind { kWidth = 1, kHeight = 2, kDepth = 3, kItalic = 4 };

// The TFM's tag of a character.
constexpr std::uint8_t kNoTag = 0;
constexpr std::uint8_t kLigTag = 1;

// One step of the ligature/kern program, its four bytes as the TFM holds them.
struct LigKernStep {
  std::uint8_t skip;       // 128 and above: the last step of its program
  std::uint8_t next;       // the character it looks for
  std::uint8_t op;         // a ligature's kind, or 128 + the kern's index / 256
  std::uint8_t remainder;  // a ligature's character, or the kern's index % 256
};
constexpr std::uint8_t kStopFlag = 128;
constexpr std::uint8_t kKernFlag = 128;

// The four sorted lists of distinct dimensions, linked through one memory. Node 0 holds a value
// above every dimension and ends each list; nodes 1 to 4 are the heads, whose value is the
// length of their list. Up to 257 values of each kind can arrive (a PL text may name more).
constexpr int kDimensionNodes = 4 + 1028;
struct DimensionLists {
  std::int32_t value[kDimensionNodes + 1];
  std::uint16_t link[kDimensionNodes + 1];
  std::uint8_t index[kDimensionNodes + 1];  // a value's place in its TFM table
  int used;                                 // the last node taken
};

// The PL text as it is read: pieces from the source, and the place in the current line.
class PlSource;
constexpr std::size_t kPlPieceSize = 65536;
struct PlInput {
  PlSource* source;
  char piece[kPlPieceSize];
  std::size_t at;
  std::size_t end;
  bool sourceEnded;
  int line;        // of the character read last, from 1
  bool lineStart;  // no character of this line but blanks yet
  int current;     // the character at the reading place, kNotRead before it is read
};

// The distinct kern amounts in their order of first use, with an open hash of their indices.
constexpr int kKernSlots = 16384;
struct KernTable {
  std::int32_t value[kTfmKernMax];
  std::uint16_t slotOf[kTfmKernMax];  // the hash slot of each amount
  int count;
  std::uint16_t slot[kKernSlots];  // an index + 1, or 0 for an empty slot
};

// The check for ligatures that never end: every (character, next character) pair the programs
// reach, in an ordered hash table, with what the pair becomes.
struct LigatureLoopCheck {
  std::int32_t key[kTfmPairMax + 1];  // 256 * character + next + 1, or 0
  std::uint8_t kind[kTfmPairMax + 1];
  std::uint16_t result[kTfmPairMax + 1];
  std::uint16_t filled[kTfmPairMax + 1];  // the slots in the order they were filled, from 1
  int count;
  int cycleLeft;  // the pair where a loop was found; cycleRight 256 when none was
  int cycleRight;
};

// The characters that have a ligature/kern program, sorted by where it starts.
struct LabelEntry {
  std::int32_t start;
  std::uint8_t code;
};

// A record starts zeroed, as one with static storage does; a compilation leaves it so that the
// next one needs to clear only the hash slots it filled.
struct TfmRecord {
  PlInput input;
  bool failed;
  char error[256];  // why the compilation failed
  int errorLine;    // the line of the text where it did, or 0 for a fault of the whole

  std::uint8_t header[kTfmHeaderSize];
  bool checksumGiven;
  bool sevenBitSafeClaimed;
  bool sevenBitUnsafe;
  std::int32_t designSize;

  DimensionLists dimensions;
  std::uint16_t charDimension[5][256];  // by DimensionKind: a node, or 0
  std::uint8_t charTag[256];
  std::int32_t charRemainder[257];  // [256]: where the left boundary's program starts, if any
  bool boundaryLabeled;

  LigKernStep steps[kTfmLigStepMax + 1];
  int stepCount;
  int minStepCount;  // the program must be at least this long
  bool stepEnded;    // the last LIGTABLE entry was a LIG or a KRN
  KernTable kerns;
  int boundaryChar;  // 256: none

  std::int32_t param[kTfmParamMax + 1];
  int paramCount;

  LigatureLoopCheck loops;
  LabelEntry labels[257];
  int labelCount;

  std::uint8_t bytes[4 * kTfmWordMax];
  std::size_t size;
};

}  // namespace orvale
