// The PL header, the font parameters, the character entries, and the PL notation of a code.
#pragma once

#include <cstdio>

#include "ttf/font_job.h"

namespace orvale {

void writePlMetrics(FontJob& job);

// Room for the longest code notation ("H C8") and its NUL.
constexpr int kCharCodeTextSize = 5;

// "C %c" for codes 33 to 126 other than the parentheses, "H %02X" for all others. Inline, as
// every character and kerning line takes one or two.
inline void charCodeText(int code, char* text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  const bool hex = code <= 32 || code >= 127 || code == '(' || code == ')';
  if (hex) {
    text[0] = 'H';
    text[1] = ' ';
    text[2] = kHexDigits[(code >> 4) & 0xF];
    text[3] = kHexDigits[code & 0xF];
    text[4] = '\0';
  } else {
    text[0] = 'C';
    text[1] = ' ';
    text[2] = static_cast<char>(code);
    text[3] = '\0';
  }
}

void writeCharCode(int code, std::FILE* stream);

// The face code letters; exposed for tests.
char weightLetter(unsigned usWeightClass);
char widthLetter(unsigned usWidthClass);

}  // namespace orvale
