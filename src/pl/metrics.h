// The PL header, the font parameters, the character entries, and the PL notation of a code.
#pragma once

#include <cstdio>

#include "ttf/font_job.h"

namespace orvale {

void writePlMetrics(FontJob& job);

// Room for the longest code notation ("H C8") and its NUL.
constexpr int kCharCodeTextSize = 5;

// "C %c" for codes 33 to 126 other than the parentheses, "H %02X" for all others.
void charCodeText(int code, char* text);
void writeCharCode(int code, std::FILE* stream);

// The face code letters; exposed for tests.
char weightLetter(unsigned usWeightClass);
char widthLetter(unsigned usWidthClass);

}  // namespace orvale
