// Glyph names that stand for a ligature of characters: "f_f_i", or "fi" and "uniFB01" for U+FB01,
// whose compatibility decomposition is f i.
#pragma once

#include <cstdint>

namespace orvale {

// The most characters a ligature name stands for here.
constexpr int kLigatureCharacterMax = 8;

// The characters the glyph name (NUL-terminated) stands for as a ligature of two or more, into
// characters; returns how many, or 0 when it stands for no such ligature. A suffix from the
// first "." is dropped; then either parts joined by "_", each the name of one character (as
// unicodeCandidates finds its first), or the name of one character whose compatibility
// decomposition is two or more characters (those of the Latin blocks, U+0100 to U+017F and U+01C4
// to U+01F3, and of the Alphabetic Presentation Forms, U+FB00 to U+FB17: ff, fi, IJ, DZ, ...).
int ligatureCharacters(const char* name, std::uint32_t (&characters)[kLigatureCharacterMax]);

}  // namespace orvale
