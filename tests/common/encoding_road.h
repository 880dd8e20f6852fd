// Support for the tests of the encoding road: encoding files written from names, built fonts
// whose glyphs show in their widths, conversions with an encoding, and pltotf's view of a PL file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/encoding.h"
#include "font_builder.h"
#include "support.h"

namespace road {

using Names = std::map<int, std::string>;

// An encoding file: the LIGKERN comment lines, then the vector with the names at their codes.
std::string encodingText(const Names& names, const std::string& ligkern = "",
                         const std::string& name = "TestEncoding");

// The encoding read from the text (a failure fails the test).
std::unique_ptr<orvale::Encoding> readEncoding(const std::string& text);

// Glyph g has the width 100 * g at 1000 units per em, so each CHARACTER line names its glyph, and
// an outline that ends left of its advance (no italic correction); glyph 0 is .notdef. The
// character map is up to each test.
fixture::FontRecipe glyphsFont(int count);

// The font converted in the encoding road.
support::Conversion convert(const fixture::FontRecipe& fontRecipe, const orvale::Encoding& encoding,
                            std::int16_t infoLevel = 0, std::int16_t quiet = 0);

// The PL text from its LIGTABLE on; empty when it has none.
std::string ligTable(const std::string& pl);

// pltotf's exit status and messages (standard output and error together) for the PL text.
support::Run pltotf(const std::string& pl);

}  // namespace road
