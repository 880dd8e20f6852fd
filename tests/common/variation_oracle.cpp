#include "variation_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "support.h"

namespace varcheck {

namespace fs = std::filesystem;

const char* const kPython = "/usr/bin/python3";

std::unique_ptr<OpenFont> openFont(fixture::Bytes bytes) {
  auto open = std::make_unique<OpenFont>();
  open->bytes = std::move(bytes);
  orvale::openMemoryInput(open->input, open->bytes.data(), open->bytes.size());
  open->fault = orvale::openVariableFont(&open->input, 0, open->font);
  if (open->fault == orvale::VarFault::none && open->font.fvar.length() > 0) {
    open->fault = orvale::readAxes(open->font.fvar, open->font.avar, open->axes);
  }
  return open;
}

orvale::UserLocation userLocation(const orvale::AxisTable& axes, const std::string& text) {
  orvale::UserLocation user;
  orvale::defaultUserLocation(axes, user);
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    const std::size_t equals = item.find('=');
    const std::string tag = item.substr(0, equals);
    const double value = std::stod(item.substr(equals + 1));
    char name[5] = {};
    tag.copy(name, 4);
    EXPECT_TRUE(orvale::setUserValue(axes, orvale::makeTag(name),
                                     static_cast<std::int32_t>(std::lround(value * 65536)), user))
        << tag;
  }
  return user;
}

std::unique_ptr<Instance> instanceAt(const OpenFont& font, const std::string& location) {
  auto made = std::make_unique<Instance>();
  made->user = userLocation(font.axes, location);
  orvale::normaliseLocation(font.axes, made->user, made->location);
  made->instance = std::make_unique<orvale::VariationInstance>();
  made->workspace = std::make_unique<orvale::VariationWorkspace>();
  made->fault = orvale::prepareInstance(font.font, made->location, *made->instance);
  return made;
}

std::vector<orvale::VariedGlyph> variedGlyphs(Instance& instance, std::uint16_t glyphCount) {
  std::vector<orvale::VariedGlyph> glyphs(glyphCount);
  for (std::uint16_t glyph = 0; glyph < glyphCount; ++glyph) {
    const orvale::VarFault fault =
        orvale::varyGlyph(*instance.instance, *instance.workspace, glyph, glyphs[glyph]);
    EXPECT_EQ(fault, orvale::VarFault::none) << "glyph " << glyph;
  }
  return glyphs;
}

fixture::Bytes staticFont(const OpenFont& font, Instance& instance) {
  fixture::Bytes bytes(font.bytes.size() * 2 + 65536);
  orvale::ByteSink sink = orvale::bufferSink(bytes.data(), bytes.size());
  const orvale::VarFault fault = orvale::writeStaticInstance(
      *instance.instance, font.axes, instance.user, *instance.workspace, sink);
  EXPECT_EQ(fault, orvale::VarFault::none);
  bytes.resize(fault == orvale::VarFault::none ? sink.written : 0);
  return bytes;
}

bool fontToolsPresent() {
  static const bool present = [] {
    support::TempDir dir;
    return support::runProgram(kPython, {"-c", "import fontTools.varLib.instancer"}, dir.path)
               .status == 0;
  }();
  return present;
}

InstancerResult runInstancer(const fs::path& font, const std::string& location,
                             const fs::path& staticFont) {
  support::TempDir dir;
  std::vector<std::string> args = {
      (fs::path(ORVALE_SOURCE_DIR) / "tests/scripts/instance_metrics.py").string(), font.string(),
      location};
  if (!staticFont.empty()) args.push_back(staticFont.string());
  const support::Run run = support::runProgram(kPython, args, dir.path);
  InstancerResult result;
  result.status = run.status;
  result.error = run.err;
  std::stringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::stringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "glyph") {
      int index = 0;
      int bounded = 0;
      GlyphRecord record{};
      fields >> index >> record.advance >> record.lsb >> bounded >> record.xMin >> record.yMin >>
          record.xMax >> record.yMax;
      record.bounded = bounded != 0;
      result.glyphs.push_back(record);
    } else if (kind == "outlines") {
      fields >> result.outlinesCompared >> result.outlinesDifferent;
    } else if (kind == "differs") {
      result.differs.push_back(line);
    } else if (kind == "field") {
      std::string name, expected, ours;
      fields >> name >> expected >> ours;
      result.fields.emplace_back(name, expected, ours);
    }
  }
  return result;
}

void expectGlyphsMatch(const std::vector<orvale::VariedGlyph>& ours,
                       const std::vector<GlyphRecord>& theirs, const std::string& what) {
  ASSERT_EQ(ours.size(), theirs.size()) << what;
  int mismatches = 0;
  for (std::size_t g = 0; g < ours.size(); ++g) {
    const orvale::VariedGlyph& a = ours[g];
    const GlyphRecord& b = theirs[g];
    const bool same = a.advance == b.advance && a.hasBounds == b.bounded &&
                      (!a.hasBounds || (a.xMin == b.xMin && a.yMin == b.yMin && a.xMax == b.xMax &&
                                        a.yMax == b.yMax));
    if (same) continue;
    if (++mismatches <= 10) {
      ADD_FAILURE() << what << ": glyph " << g << " ours " << a.advance << " (" << a.xMin << ", "
                    << a.yMin << ", " << a.xMax << ", " << a.yMax << ") instancer " << b.advance
                    << " (" << b.xMin << ", " << b.yMin << ", " << b.xMax << ", " << b.yMax << ")";
    }
  }
  EXPECT_EQ(mismatches, 0) << what << ": of " << ours.size() << " glyphs";
}

std::uint32_t wholeChecksum(const fixture::Bytes& bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    sum += std::uint32_t{bytes[i]} << (8 * (3 - i % 4));
  return sum;
}

void expectStaticFontMatches(const InstancerResult& instancer, std::uint16_t glyphCount,
                             const fixture::Bytes& written) {
  EXPECT_EQ(instancer.outlinesCompared, glyphCount);
  EXPECT_EQ(instancer.outlinesDifferent, 0);
  for (const std::string& line : instancer.differs) ADD_FAILURE() << line;
  EXPECT_GE(instancer.fields.size(), 19u);
  for (const auto& [name, expected, actual] : instancer.fields) {
    EXPECT_EQ(actual, expected) << name;
  }
  EXPECT_EQ(wholeChecksum(written), 0xB1B0AFBAu);
}

std::string ttxErrors(const fs::path& font) {
  support::TempDir dir;
  const support::Run run = support::runProgram(
      kPython, {"-m", "fontTools.ttx", "-q", "-o", (dir.path / "font.ttx").string(), font.string()},
      dir.path);
  if (run.status != 0) return "status " + std::to_string(run.status) + ": " + run.err;
  return run.err;
}

HarfBuzzFont::HarfBuzzFont(const fixture::Bytes& bytes, const std::string& location)
    : blob_(hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                           nullptr)),
      face_(hb_face_create(blob_, 0)),
      font_(hb_font_create(face_)) {
  const int upem = static_cast<int>(hb_face_get_upem(face_));
  hb_font_set_scale(font_, upem, upem);
  std::vector<hb_variation_t> variations;
  std::stringstream items(location);
  std::string item;
  while (std::getline(items, item, ',')) {
    hb_variation_t variation;
    EXPECT_TRUE(hb_variation_from_string(item.c_str(), -1, &variation)) << item;
    variations.push_back(variation);
  }
  hb_font_set_variations(font_, variations.data(), static_cast<unsigned>(variations.size()));
}

HarfBuzzFont::~HarfBuzzFont() {
  hb_font_destroy(font_);
  hb_face_destroy(face_);
  hb_blob_destroy(blob_);
}

int HarfBuzzFont::advance(unsigned glyph) const {
  return hb_font_get_glyph_h_advance(font_, glyph);
}

std::tuple<int, int, int, int> HarfBuzzFont::bounds(unsigned glyph) const {
  hb_glyph_extents_t extents{};
  hb_font_get_glyph_extents(font_, glyph, &extents);
  return {extents.x_bearing, extents.y_bearing + extents.height, extents.x_bearing + extents.width,
          extents.y_bearing};
}

}  // namespace varcheck

namespace varcheck {

int expectAgreesWithOracles(const fixture::Bytes& bytes,
                            const std::vector<std::string>& locations) {
  auto font = openFont(bytes);
  EXPECT_EQ(font->fault, orvale::VarFault::none);
  if (font->fault != orvale::VarFault::none) return 0;
  support::TempDir dir;
  dir.write("font.ttf", bytes);
  int compared = 0;
  for (const std::string& location : locations) {
    SCOPED_TRACE(location);
    auto instance = instanceAt(*font, location);
    EXPECT_EQ(instance->fault, orvale::VarFault::none);
    const std::vector<orvale::VariedGlyph> ours = variedGlyphs(*instance, font->font.glyphCount);
    const InstancerResult instancer = runInstancer(dir.path / "font.ttf", location);
    EXPECT_EQ(instancer.status, 0) << instancer.error;
    expectGlyphsMatch(ours, instancer.glyphs, location);
    const HarfBuzzFont harfbuzz(bytes, location);
    for (std::uint16_t glyph = 0; glyph < font->font.glyphCount; ++glyph) {
      const orvale::VariedGlyph& varied = ours[glyph];
      EXPECT_EQ(varied.advance, harfbuzz.advance(glyph)) << "glyph " << glyph;
      if (!varied.hasBounds) continue;
      // HarfBuzz moves the outline by the varied left phantom point, as a rasterizer does; the
      // instancer leaves the points and puts that into the left side bearing.
      const double left = varied.leftSideX;
      const int shift = orvale::roundToUnit(left);
      const auto [xMin, yMin, xMax, yMax] = harfbuzz.bounds(glyph);
      const int off =
          std::max({std::abs(varied.xMin - shift - xMin), std::abs(varied.yMin - yMin),
                    std::abs(varied.xMax - shift - xMax), std::abs(varied.yMax - yMax)});
      const bool exact = varied.numberOfContours > 0 && left == shift;
      EXPECT_LE(off, exact ? 0 : 1)
          << "glyph " << glyph << " ours " << varied.xMin << " " << varied.yMin << " "
          << varied.xMax << " " << varied.yMax << " left " << left << ", HarfBuzz " << xMin << " "
          << yMin << " " << xMax << " " << yMax;
    }
    compared += static_cast<int>(ours.size());
  }
  return compared;
}

}  // namespace varcheck
