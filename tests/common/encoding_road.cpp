#include "encoding_road.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "enc/encoding_file.h"

namespace road {

std::string encodingText(const Names& names, const std::string& ligkern, const std::string& name) {
  std::string text = ligkern + "/" + name + " [\n";
  for (int code = 0; code < 256; ++code) {
    const auto at = names.find(code);
    text += "/" + (at == names.end() ? std::string(".notdef") : at->second) + "\n";
  }
  return text + "] def\n";
}

std::unique_ptr<orvale::Encoding> readEncoding(const std::string& text) {
  auto encoding = std::make_unique<orvale::Encoding>();
  std::FILE* messages = std::tmpfile();
  const int result =
      orvale::readEncodingText("test.enc", text.data(), text.size(), *encoding, messages);
  EXPECT_EQ(result, 0) << support::readAll(messages);
  std::fclose(messages);
  return encoding;
}

fixture::FontRecipe glyphsFont(int count) {
  fixture::FontRecipe fontRecipe;
  fontRecipe.head.unitsPerEm = 1000;
  fontRecipe.glyphs = {{500, 0, 0, false}};
  for (int g = 1; g <= count; ++g) {
    // xMax 0: the outline reaches right of no advance a test may give the glyph.
    fontRecipe.glyphs.push_back({static_cast<std::uint16_t>(100 * g), 0, 700, true, 0});
  }
  fontRecipe.maxp = true;
  return fontRecipe;
}

support::Conversion convert(const fixture::FontRecipe& fontRecipe, const orvale::Encoding& encoding,
                            std::int16_t infoLevel, std::int16_t quiet) {
  support::Settings settings;
  settings.encoding = &encoding;
  settings.infoLevel = infoLevel;
  settings.quiet = quiet;
  return support::convert(fontRecipe.build(), settings);
}

std::string ligTable(const std::string& pl) {
  const std::size_t at = pl.find("(LIGTABLE\n");
  return at == std::string::npos ? std::string() : pl.substr(at);
}

support::Run pltotf(const std::string& pl) {
  support::TempDir dir;
  dir.write("test.pl", pl);
  support::Run run = support::runProgram("pltotf", {"test.pl", "test.tfm"}, dir.path);
  run.out += run.err;
  return run;
}

}  // namespace road
