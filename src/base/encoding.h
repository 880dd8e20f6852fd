// A TeX encoding file as the encoding road uses it: the encoding's name, the glyph name of each
// of the 256 codes, and the LIGKERN statements of its comments. Filled once per run by the
// encoding file reader (src/enc), read by every conversion.
#pragma once

#include <cstdint>

#include "base/font_job.h"

namespace orvale {

// A glyph name holds 1 to 63 bytes; an empty name is an empty slot (.notdef).
constexpr int kGlyphNameMax = 63;
constexpr int kGlyphNameSize = kGlyphNameMax + 1;

// Room for the LIGKERN statements: the largest encoding of TeX's base set (funky.enc) has about
// 130; the statement texts are kept for the comments that tell why one was dropped.
constexpr int kLigKernStatementMax = 2048;
constexpr int kLigKernTextSize = 65536;

// One side of a LIGKERN statement: the lowest code whose glyph name it names, or one of these.
constexpr std::int16_t kNotInEncoding = -1;  // a glyph name the encoding does not hold
constexpr std::int16_t kAnyCode = -2;        // "*" in a kern removal
constexpr std::int16_t kBoundary = -3;       // "||": the boundary character

// The eight ligature operators, in this order: =: |=: |=:> =:| =:|> |=:| |=:|> |=:|>>
enum class LigatureOp : std::uint8_t {
  kLig,            // LIG
  kKeepLeft,       // /LIG
  kKeepLeftSkip,   // /LIG>
  kKeepRight,      // LIG/
  kKeepRightSkip,  // LIG/>
  kKeepBoth,       // /LIG/
  kKeepBothSkip,   // /LIG/>
  kKeepBothSkip2,  // /LIG/>>
};

enum class StatementKind : std::uint8_t {
  kLigature,     // left right op result ;
  kKernRemoval,  // left {} right ;
};

struct LigKernStatement {
  StatementKind kind;
  LigatureOp op;        // ligatures only
  std::int16_t left;    // a code, kNotInEncoding, kAnyCode (removals) or kBoundary
  std::int16_t right;   // likewise
  std::int16_t result;  // ligatures only: a code or kNotInEncoding
  std::uint16_t line;   // the line of the encoding file where it stands
  std::uint32_t text;   // offset of the statement's text (NUL-terminated) in Encoding::texts
};

struct Encoding {
  char fileName[kPathBufferSize];  // the path it was read from
  char name[kGlyphNameSize];       // the encoding's own name, without the "/"
  char glyphName[kCodeCount][kGlyphNameSize];
  // The next higher code with the same glyph name, or -1: a name at several codes takes part
  // under each of them.
  std::int16_t nextCodeOfName[kCodeCount];
  // The codes sorted by their names (and by code among equal names), to find a name by halves.
  std::uint8_t codesByName[kCodeCount];
  std::int16_t boundaryChar;  // the code "|| = N" sets, or -1
  int statementCount;
  LigKernStatement statements[kLigKernStatementMax];
  char texts[kLigKernTextSize];
  // The kerns that the kern removals take away: bit (right % 64) of removedKern[left][right / 64].
  std::uint64_t removedKern[kCodeCount][kCodeCount / 64];
};

inline bool isKernRemoved(const Encoding& encoding, int left, int right) {
  return ((encoding.removedKern[left][right / 64] >> (right % 64)) & 1) != 0;
}

}  // namespace orvale
