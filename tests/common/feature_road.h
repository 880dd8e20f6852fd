// Conversions in the encoding road with the features of -f, in process: the PL text, the console,
// the features the result says were applied, and what the conversion chose for each code (its
// glyph and, with a companion, the name the PDF drivers find it by).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "font_builder.h"

namespace road {

struct FeatureConversion {
  int result = 0;
  std::uint32_t featuresApplied = 0;
  std::string pl;
  std::string console;
  std::array<int, 256> glyph{};          // by code; -1: the code has none
  std::array<std::string, 256> names{};  // the companion's names by code, with companion
};

struct FeatureOptions {
  std::vector<std::string> features;  // tags of four characters, as -f gives them
  bool companion = false;             // -m: the companion's names as well
  std::int16_t infoLevel = 0;
  std::size_t bufferSize = 512;  // of the font input; real fonts read faster with more
  // A variable font's location as -x gives it ("wght=700,slnt=-10"); empty: the font as it is.
  std::string location{};
};

FeatureConversion convertWithFeatures(const fixture::Bytes& font, const orvale::Encoding& encoding,
                                      const FeatureOptions& options);

// The encoding file that kpsewhich finds for the name, read (a failure fails the test); nullptr
// when kpsewhich finds none.
std::unique_ptr<orvale::Encoding> texEncoding(const std::string& name);

}  // namespace road
