// The layout module against HarfBuzz on real fonts: every ordered pair of the Latin characters of
// DejaVu Sans and Carlito is shaped with only `kern' on, and then with only `liga' on, and what
// HarfBuzz does is compared with the kerning and the ligature rules the module gives for their
// glyphs.
#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/font_input.h"
#include "base/font_job.h"
#include "base/settings.h"
#include "base/table_view.h"
#include "harfbuzz_shaper.h"
#include "layout/gdef.h"
#include "layout/gpos.h"
#include "layout/gsub.h"
#include "layout/layout.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using hbtest::kDefaultFeatures;
using hbtest::onlyFeature;
using hbtest::Shaped;
using hbtest::Shaper;
using orvale::makeTag;

struct RealFont {
  const char* name;
  const char* path;
};
const RealFont kRealFonts[] = {
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"Carlito", "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf"},
};

// The font file in memory, read by both the module (through a FontInput) and HarfBuzz.
class LoadedFont {
 public:
  explicit LoadedFont(const fs::path& path) {
    const std::string text = support::readFile(path);
    bytes_.assign(text.begin(), text.end());
    orvale::openMemoryInput(input_, bytes_.data(), bytes_.size());
    blob_ = hb_blob_create(reinterpret_cast<const char*>(bytes_.data()),
                           static_cast<unsigned>(bytes_.size()), HB_MEMORY_MODE_READONLY, nullptr,
                           nullptr);
    face_ = hb_face_create(blob_, 0);
    font_ = hb_font_create(face_);
    // Positions in font units, so that a kern compares with the table's values as they are.
    const int upem = static_cast<int>(hb_face_get_upem(face_));
    hb_font_set_scale(font_, upem, upem);
  }
  ~LoadedFont() {
    hb_font_destroy(font_);
    hb_face_destroy(face_);
    hb_blob_destroy(blob_);
  }
  LoadedFont(const LoadedFont&) = delete;
  LoadedFont& operator=(const LoadedFont&) = delete;

  orvale::FontInput* input() { return &input_; }
  hb_font_t* font() const { return font_; }
  hb_face_t* face() const { return face_; }

  // The view of a table by the font's table directory; empty when there is none.
  orvale::TableView table(const char* tag) {
    const auto u16 = [this](std::size_t at) { return (bytes_[at] << 8) | bytes_[at + 1]; };
    const auto u32 = [&](std::size_t at) {
      return static_cast<std::uint32_t>(u16(at)) << 16 | static_cast<std::uint32_t>(u16(at + 2));
    };
    const int numTables = u16(4);
    for (int i = 0; i < numTables; ++i) {
      const std::size_t entry = 12 + 16 * static_cast<std::size_t>(i);
      if (std::string(reinterpret_cast<const char*>(&bytes_[entry]), 4) == tag) {
        return orvale::TableView(&input_, u32(entry + 8), u32(entry + 12));
      }
    }
    return orvale::TableView();
  }

 private:
  std::vector<unsigned char> bytes_;
  orvale::FontInput input_;
  hb_blob_t* blob_ = nullptr;
  hb_face_t* face_ = nullptr;
  hb_font_t* font_ = nullptr;
};

// The characters of the ranges that the font maps, with their glyphs, and the set of their
// distinct glyphs (the first 256; the characters of later glyphs are left out).
struct Characters {
  std::vector<std::pair<hb_codepoint_t, std::uint16_t>> mapped;
  orvale::LayoutGlyphs glyphs;
};

Characters charactersOf(hb_font_t* font,
                        const std::vector<std::pair<hb_codepoint_t, hb_codepoint_t>>& ranges) {
  Characters characters;
  orvale::clearLayoutGlyphs(characters.glyphs);
  for (const auto& [first, last] : ranges) {
    for (hb_codepoint_t code = first; code <= last; ++code) {
      hb_codepoint_t glyph = 0;
      if (!hb_font_get_nominal_glyph(font, code, &glyph)) continue;
      const auto glyph16 = static_cast<std::uint16_t>(glyph);
      if (!orvale::addLayoutGlyph(characters.glyphs, glyph16)) continue;
      characters.mapped.emplace_back(code, glyph16);
    }
  }
  return characters;
}

const std::vector<std::pair<hb_codepoint_t, hb_codepoint_t>> kLatinRanges = {{0x20, 0x7E},
                                                                             {0xA0, 0x17F}};
// The ligature glyphs of the Alphabetic Presentation Forms come first, so that the rules the
// fonts make for f ligatures have their results in the set.
const std::vector<std::pair<hb_codepoint_t, hb_codepoint_t>> kLigatureRanges = {
    {0xFB00, 0xFB06}, {0x20, 0x7E}, {0xA0, 0x17F}};

// U+00AD is default ignorable: a shaper hides it (it shows the space glyph, with no advance, in
// its place) by its Unicode property, which the font's tables do not show, so pairs with it are
// not compared.
bool comparable(hb_codepoint_t code) { return code != 0xAD; }

// The lookups of a table that HarfBuzz applies to Latin text with the features given.
std::set<unsigned> harfBuzzLookups(hb_face_t* face, hb_tag_t table,
                                   const std::vector<hb_feature_t>& features) {
  hb_segment_properties_t properties = HB_SEGMENT_PROPERTIES_DEFAULT;
  properties.direction = HB_DIRECTION_LTR;
  properties.script = HB_SCRIPT_LATIN;
  hb_shape_plan_t* plan = hb_shape_plan_create(face, &properties, features.data(),
                                               static_cast<unsigned>(features.size()), nullptr);
  hb_set_t* lookups = hb_set_create();
  hb_ot_shape_plan_collect_lookups(plan, table, lookups);
  std::set<unsigned> result;
  hb_codepoint_t lookup = HB_SET_VALUE_INVALID;
  while (hb_set_next(lookups, &lookup)) result.insert(lookup);
  hb_set_destroy(lookups);
  hb_shape_plan_destroy(plan);
  return result;
}

// A job for the module alone: its comments go to a temporary file, its console text to another.
class LayoutRun : public testing::TestWithParam<RealFont> {
 protected:
  void SetUp() override {
    const RealFont& realFont = GetParam();
    if (!fs::exists(realFont.path)) {
      if (support::inCi()) FAIL() << realFont.path << " is not installed";
      GTEST_SKIP() << realFont.path << " is not installed";
    }
    font_ = std::make_unique<LoadedFont>(realFont.path);
    output_ = std::tmpfile();
    console_ = std::tmpfile();
    ASSERT_NE(output_, nullptr);
    ASSERT_NE(console_, nullptr);
    settings_.console = console_;
    job_ = orvale::FontJob{};
    job_.settings = &settings_;
    job_.inputPath = realFont.path;
    job_.input = font_->input();
    job_.output = output_;
  }
  void TearDown() override {
    if (output_ != nullptr) {
      std::fclose(output_);
      std::fclose(console_);
    }
  }
  std::string consoleText() { return support::readAll(console_); }

  // The lookups the module chooses for the feature in the table.
  std::set<unsigned> moduleLookups(const char* table, const char* feature) {
    static orvale::LookupChoice choice;
    orvale::LayoutDamage damage = orvale::noDamage(fixture::tagNumber(table));
    std::set<unsigned> result;
    if (!orvale::chooseLookups(job_, font_->table(table), fixture::tagNumber(feature), nullptr,
                               damage, choice)) {
      return result;
    }
    for (unsigned i = 0; i < choice.lookupCount; ++i) {
      if (orvale::isChosen(choice, static_cast<std::uint16_t>(i))) result.insert(i);
    }
    return result;
  }

  std::unique_ptr<LoadedFont> font_;
  orvale::Settings settings_;
  orvale::FontJob job_{};
  std::FILE* output_ = nullptr;
  std::FILE* console_ = nullptr;
};

std::string hex(unsigned code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", code);
  return text;
}

TEST_P(LayoutRun, KerningOfEveryPairAgreesWithHarfBuzz) {
  const Characters characters = charactersOf(font_->font(), kLatinRanges);
  ASSERT_GT(characters.glyphs.count, 200);
  orvale::GlyphClasses classes;
  static orvale::GposKerning kerning;
  static orvale::GposWork work;
  job_.currentTag = makeTag("GDEF");
  orvale::readGlyphClasses(job_, font_->table("GDEF"), characters.glyphs, classes);
  job_.currentTag = makeTag("GPOS");
  const orvale::LayoutVariations none{};
  orvale::readGposKerning(job_, font_->table("GPOS"), classes, none, characters.glyphs, kerning,
                          work);
  EXPECT_EQ(consoleText(), "");

  Shaper shaper(font_->font(), "kern");
  EXPECT_EQ(moduleLookups("GPOS", "kern"),
            harfBuzzLookups(font_->face(), HB_OT_TAG_GPOS, shaper.features()));
  EXPECT_TRUE(harfBuzzLookups(font_->face(), HB_OT_TAG_GSUB, shaper.features()).empty());
  EXPECT_TRUE(kerning.kernFeature);

  long compared = 0;
  long agreeing = 0;
  long kerned = 0;
  std::ostringstream differences;
  for (const auto& [left, leftGlyph] : characters.mapped) {
    for (const auto& [right, rightGlyph] : characters.mapped) {
      if (!comparable(left) || !comparable(right)) continue;
      const Shaped shaped = shaper.shape({left, right});
      ASSERT_EQ(shaped.glyphs, (std::vector<std::uint16_t>{leftGlyph, rightGlyph}))
          << hex(left) << " " << hex(right);
      const int harfBuzz =
          shaped.advances[0] - hb_font_get_glyph_h_advance(font_->font(), leftGlyph);
      const int total =
          orvale::pairTotal(kerning, orvale::slotOfGlyph(characters.glyphs, leftGlyph),
                            orvale::slotOfGlyph(characters.glyphs, rightGlyph));
      ++compared;
      if (harfBuzz != 0) ++kerned;
      if (harfBuzz == total) {
        ++agreeing;
      } else if (compared - agreeing <= 20) {
        differences << hex(left) << " " << hex(right) << ": HarfBuzz " << harfBuzz << ", module "
                    << total << "\n";
      }
    }
  }
  std::cout << GetParam().name << ": kerning of " << agreeing << " / " << compared
            << " pairs agrees with HarfBuzz (" << kerned << " kerned, " << kerning.pairCount
            << " glyph pairs kerned)\n";
  EXPECT_EQ(agreeing, compared) << differences.str();
  EXPECT_GT(kerned, 1000);
}

TEST_P(LayoutRun, LigaturesOfEveryPairAgreeWithHarfBuzz) {
  const Characters characters = charactersOf(font_->font(), kLigatureRanges);
  orvale::GlyphClasses classes;
  static orvale::LigatureRules rules;
  job_.currentTag = makeTag("GDEF");
  orvale::readGlyphClasses(job_, font_->table("GDEF"), characters.glyphs, classes);
  job_.currentTag = makeTag("GSUB");
  static orvale::GsubWork work;
  const orvale::LayoutVariations none{};
  orvale::readGsubLigatures(job_, font_->table("GSUB"), classes, none, characters.glyphs, rules,
                            work);
  EXPECT_EQ(consoleText(), "");
  std::map<std::pair<int, int>, int> ruleOf;
  for (int i = 0; i < rules.count; ++i) {
    ruleOf[{rules.rule[i].first, rules.rule[i].second}] = rules.rule[i].ligature;
  }

  Shaper shaper(font_->font(), "liga");
  EXPECT_EQ(moduleLookups("GSUB", "liga"),
            harfBuzzLookups(font_->face(), HB_OT_TAG_GSUB, shaper.features()));

  // What HarfBuzz ligates: a pair of characters to one glyph of the set, and such a pair and a
  // third character to one glyph of the set. The rules expected are the pairs' glyphs, then for
  // each triple the rule from the pair's glyph and the third glyph, where no pair has that rule.
  std::map<std::pair<int, int>, int> expected;
  std::vector<std::pair<hb_codepoint_t, hb_codepoint_t>> ligatedPairs;
  const auto ligated = [&](const Shaped& shaped) {
    return shaped.glyphs.size() == 1 &&
           orvale::slotOfGlyph(characters.glyphs, shaped.glyphs[0]) >= 0;
  };
  for (const auto& [left, leftGlyph] : characters.mapped) {
    for (const auto& [right, rightGlyph] : characters.mapped) {
      if (!comparable(left) || !comparable(right)) continue;
      const Shaped shaped = shaper.shape({left, right});
      if (!ligated(shaped)) continue;
      expected[{leftGlyph, rightGlyph}] = shaped.glyphs[0];
      ligatedPairs.emplace_back(left, right);
    }
  }
  long triples = 0;
  for (const auto& [left, right] : ligatedPairs) {
    const std::uint16_t pairGlyph = shaper.shape({left, right}).glyphs[0];
    for (const auto& [third, thirdGlyph] : characters.mapped) {
      if (!comparable(third)) continue;
      const Shaped shaped = shaper.shape({left, right, third});
      if (!ligated(shaped)) continue;
      ++triples;
      expected.insert({{pairGlyph, thirdGlyph}, shaped.glyphs[0]});
    }
  }

  long compared = 0;
  long agreeing = 0;
  std::ostringstream differences;
  for (const auto& [left, leftGlyph] : characters.mapped) {
    for (const auto& [right, rightGlyph] : characters.mapped) {
      if (!comparable(left) || !comparable(right)) continue;
      const auto wanted = expected.find({leftGlyph, rightGlyph});
      const auto rule = ruleOf.find({leftGlyph, rightGlyph});
      const int want = wanted == expected.end() ? -1 : wanted->second;
      const int got = rule == ruleOf.end() ? -1 : rule->second;
      ++compared;
      if (got == want) {
        ++agreeing;
      } else if (compared - agreeing <= 20) {
        differences << hex(left) << " " << hex(right) << ": HarfBuzz " << want << ", module " << got
                    << "\n";
      }
    }
  }
  std::cout << GetParam().name << ": ligature rules of " << agreeing << " / " << compared
            << " pairs agree with HarfBuzz (" << ligatedPairs.size() << " pairs and " << triples
            << " triples ligate; " << rules.count << " rules)\n";
  EXPECT_EQ(agreeing, compared) << differences.str();
  EXPECT_FALSE(ligatedPairs.empty());
  EXPECT_GT(triples, 0);
}

INSTANTIATE_TEST_SUITE_P(RealFonts, LayoutRun, testing::ValuesIn(kRealFonts),
                         [](const testing::TestParamInfo<RealFont>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
