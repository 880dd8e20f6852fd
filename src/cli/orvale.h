// The command line: options, banner, usage and the loop over the font files.
#pragma once

#include <cstdint>
#include <cstdio>

namespace orvale {

// The program's name, in its banner, usage and messages.
inline constexpr char programName[] = "orvale";

// Runs the program on its argument list (the program's name first); returns the exit status.
int runOrvale(int argc, const char* const* argv);

// The banner and the usage text, written to the console.
void printBanner(std::FILE* console);
void printUsage(std::FILE* console);

// 1 when text is an optional sign followed by one or more decimal digits and nothing else.
std::int16_t isIntegerText(const char* text);

// Whether c is an ASCII letter or digit, whatever the locale.
inline bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace orvale
