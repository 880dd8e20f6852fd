// The static font of an instance, for each built font at each of its locations: read by
// fontTools it has the instancer's outlines point for point (contours, on-curve flags,
// components and their offsets), its advances, head's bounds, hhea's values as fontTools
// recalculates them, OS/2's weight and width classes, post's italic angle and the MVAR
// metrics; ttx reads it without an error, and its words sum to the checksum. Then the sinks
// and what the writer refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "support.h"
#include "variation_fonts.h"
#include "variation_oracle.h"

namespace {

using var_fonts::FontCase;

class StaticFonts : public testing::TestWithParam<FontCase> {};

TEST_P(StaticFonts, HaveTheInstancersOutlinesAndTables) {
  SKIP_WITHOUT_FONTTOOLS();
  const fixture::Bytes bytes = GetParam().recipe().build();
  auto font = varcheck::openFont(bytes);
  ASSERT_EQ(font->fault, orvale::VarFault::none);
  support::TempDir dir;
  dir.write("font.ttf", bytes);
  for (const std::string& location : GetParam().locations) {
    SCOPED_TRACE(location);
    auto instance = varcheck::instanceAt(*font, location);
    const fixture::Bytes written = varcheck::staticFont(*font, *instance);
    ASSERT_FALSE(written.empty());
    dir.write("static.ttf", written);
    const varcheck::InstancerResult instancer =
        varcheck::runInstancer(dir.path / "font.ttf", location, dir.path / "static.ttf");
    ASSERT_EQ(instancer.status, 0) << instancer.error;
    varcheck::expectStaticFontMatches(instancer, font->font.glyphCount, written);
    EXPECT_EQ(varcheck::ttxErrors(dir.path / "static.ttf"), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Built, StaticFonts, testing::ValuesIn(var_fonts::builtFontCases()),
                         var_fonts::fontCaseName);

// The tag, checksum, offset and length of every table of a font file.
struct Entry {
  std::string tag;
  std::uint32_t checksum, offset, length;
};
std::vector<Entry> directoryOf(const fixture::Bytes& font) {
  const auto u32 = [&](std::size_t at) {
    return (std::uint32_t{font[at]} << 24) | (std::uint32_t{font[at + 1]} << 16) |
           (std::uint32_t{font[at + 2]} << 8) | font[at + 3];
  };
  std::vector<Entry> entries;
  const unsigned count = (unsigned{font[4]} << 8) | font[5];
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t at = 12 + 16 * i;
    entries.push_back({std::string(font.begin() + static_cast<long>(at),
                                   font.begin() + static_cast<long>(at) + 4),
                       u32(at + 4), u32(at + 8), u32(at + 12)});
  }
  return entries;
}

fixture::Bytes tableOf(const fixture::Bytes& font, const std::string& tag) {
  for (const Entry& e : directoryOf(font)) {
    if (e.tag == tag) {
      return fixture::Bytes(font.begin() + e.offset, font.begin() + e.offset + e.length);
    }
  }
  return {};
}

TEST(StaticFontTables, VariationTablesGoOthersStayAndEachChecksumIsRight) {
  var_fixture::VarFontRecipe recipe = var_fonts::metricsFont();
  recipe.extraTables = {{"STAT", fixture::Bytes(20, 1)},
                        {"cvar", fixture::Bytes(8, 2)},
                        {"DSIG", fixture::Bytes(8, 3)},
                        {"cvt ", fixture::Bytes{0, 1, 0, 2}}};
  recipe.avar = std::vector<var_fixture::SegmentMap>{{}, {}, {}};
  const fixture::Bytes bytes = recipe.build();
  auto font = varcheck::openFont(bytes);
  ASSERT_EQ(font->fault, orvale::VarFault::none);
  auto instance = varcheck::instanceAt(*font, "wght=900,wdth=75,slnt=-12");
  const fixture::Bytes written = varcheck::staticFont(*font, *instance);
  std::vector<std::string> tags;
  for (const Entry& e : directoryOf(written)) {
    tags.push_back(e.tag);
    const fixture::Bytes table = tableOf(written, e.tag);
    EXPECT_EQ(e.offset % 4, 0u) << e.tag;
    fixture::Bytes words = table;
    if (e.tag == "head") std::fill(words.begin() + 8, words.begin() + 12, 0);
    EXPECT_EQ(e.checksum, varcheck::wholeChecksum(words)) << e.tag;
  }
  EXPECT_EQ(tags, (std::vector<std::string>{"OS/2", "cmap", "cvt ", "glyf", "head", "hhea", "hmtx",
                                            "loca", "maxp", "name", "post"}));
  for (const char* kept : {"cmap", "cvt ", "maxp", "name"}) {
    EXPECT_EQ(tableOf(written, kept), tableOf(bytes, kept)) << kept;
  }
  // The same bytes through a stream.
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  orvale::ByteSink sink = orvale::streamSink(stream);
  EXPECT_EQ(orvale::writeStaticInstance(*instance->instance, font->axes, instance->user,
                                        *instance->workspace, sink),
            orvale::VarFault::none);
  const std::string streamed = support::readAll(stream);
  std::fclose(stream);
  EXPECT_EQ(streamed, std::string(written.begin(), written.end()));
}

TEST(StaticFontFaults, TooSmallABufferAndFontsWithoutOutlinesAreRefused) {
  const fixture::Bytes bytes = var_fonts::embeddedPeaks().build();
  auto font = varcheck::openFont(bytes);
  auto instance = varcheck::instanceAt(*font, "wght=650");
  const fixture::Bytes whole = varcheck::staticFont(*font, *instance);
  ASSERT_FALSE(whole.empty());
  for (const std::size_t room : {std::size_t{0}, std::size_t{100}, whole.size() - 1}) {
    SCOPED_TRACE(room);
    fixture::Bytes buffer(whole.size(), 0xEE);
    orvale::ByteSink sink = orvale::bufferSink(buffer.data(), room);
    EXPECT_EQ(orvale::writeStaticInstance(*instance->instance, font->axes, instance->user,
                                          *instance->workspace, sink),
              orvale::VarFault::noRoom);
    EXPECT_LE(sink.written, room);
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<long>(room), buffer.end(),
                            [](std::uint8_t b) { return b == 0xEE; }));
  }
  // Exactly the room it needs.
  fixture::Bytes buffer(whole.size());
  orvale::ByteSink sink = orvale::bufferSink(buffer.data(), buffer.size());
  EXPECT_EQ(orvale::writeStaticInstance(*instance->instance, font->axes, instance->user,
                                        *instance->workspace, sink),
            orvale::VarFault::none);
  EXPECT_EQ(buffer, whole);

  struct Case {
    const char* what;
    fixture::Bytes font;
    orvale::VarFault fault;
  };
  var_fixture::VarFontRecipe matching = var_fonts::embeddedPeaks();
  matching.glyphs[4].components[1].matchPoints = true;
  var_fixture::VarFontRecipe far = var_fonts::weightFont();
  far.glyphs = {var_fonts::outline(500, {var_fixture::box(50, 0, 32700, 700)})};
  far.variations = {{std::nullopt,
                     {{{16384},
                       -1,
                       {},
                       {},
                       std::nullopt,
                       {0, 0, 0, 500, 500, 0, 0, 0, 0},
                       {0, 0, 0, 0, 0, 0, 0, 0, 0}}}}};
  const std::vector<Case> cases = {
      {"no glyf", fixture::buildFont(fixture::without(var_fonts::embeddedPeaks().tables(), "glyf")),
       orvale::VarFault::unsupported},
      {"a component placed by matching points", matching.build(), orvale::VarFault::unsupported},
      {"a point pushed past 16 bits", far.build(), orvale::VarFault::tooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto open = varcheck::openFont(c.font);
    ASSERT_EQ(open->fault, orvale::VarFault::none);
    auto at = varcheck::instanceAt(*open, "wght=900");
    fixture::Bytes out(c.font.size() * 2);
    orvale::ByteSink outSink = orvale::bufferSink(out.data(), out.size());
    EXPECT_EQ(
        orvale::writeStaticInstance(*at->instance, open->axes, at->user, *at->workspace, outSink),
        c.fault);
  }
}

}  // namespace
