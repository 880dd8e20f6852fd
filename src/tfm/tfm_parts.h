// The steps of a compilation, in the order compileTfm takes them, and what they share.
#pragma once

#include <cstdint>

#include "tfm/tfm.h"

namespace orvale {

// The places of the header's fields, in bytes.
constexpr int kCheckSumAt = 0;
constexpr int kDesignSizeAt = 4;
constexpr int kCodingSchemeAt = 8;  // a length byte and up to 39 characters
constexpr int kFamilyAt = 48;       // a length byte and up to 19 characters
constexpr int kSevenBitFlagAt = 68;
constexpr int kFaceAt = 71;

// A four-byte header field, most significant byte first.
inline void putHeaderWord(TfmRecord& record, int at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    record.header[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  }
}

// Reading: every property of the text into the record.
void readPlText(TfmRecord& record);

// The value's node in the list of its kind, added when it is new; 0 for a zero height, depth
// or italic correction, which need none (a zero width gets a node: it marks the character).
std::uint16_t sortIn(TfmRecord& record, int kind, std::int32_t value);

// The kern amount's index among the distinct amounts, added when it is new.
int kernIndex(TfmRecord& record, std::int32_t value);

// Checking: the program ends with a STOP and leaves room for the left boundary's start.
void finishProgram(TfmRecord& record);

// The characters the programs refer to are made to exist, the seven-bit safety is found, a
// ligature loop clears every ligature, and steps that refer to no character are emptied, each
// with pltotf's note.
void checkPrograms(TfmRecord& record, TfmNotes& notes);

// Each list of dimensions cut to what a TFM file holds (255 widths, 15 heights and depths, 63
// italic corrections besides zero) by pltotf's rounding, with its note, and indexed.
void packDimensions(TfmRecord& record, TfmNotes& notes);

// The TFM file's bytes; fails when they would be more than a TFM file can hold. A dimension of
// 16 design sizes or more is written as zero, with pltotf's note.
void writeTfmBytes(TfmRecord& record, TfmNotes& notes);

// pltotf's notation of a character code in its notes: "'101".
void octalText(int code, char* text);

}  // namespace orvale
