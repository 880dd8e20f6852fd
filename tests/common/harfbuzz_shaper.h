// HarfBuzz as a test oracle: shaping a short text with only one feature on (or with the features
// given), in font units.
#pragma once

#include <gtest/gtest.h>
#include <hb.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hbtest {

// The features HarfBuzz turns on by itself for Latin text set left to right. The test checks
// below that the lookups HarfBuzz then applies are exactly the ones the module chose, so a
// feature missing here would show.
inline const char* const kDefaultFeatures[] = {
    "abvm", "blwm", "ccmp", "locl", "mark", "mkmk", "rlig", "calt", "clig", "curs", "dist",
    "kern", "liga", "rclt", "rvrn", "ltra", "ltrm", "frac", "numr", "dnom", "rand", "trak"};

// Every default feature off but the one wanted.
inline std::vector<hb_feature_t> onlyFeature(const std::string& wanted) {
  std::vector<hb_feature_t> features;
  for (const char* tag : kDefaultFeatures) {
    hb_feature_t feature;
    const std::string text = (tag == wanted ? "+" : "-") + std::string(tag);
    EXPECT_TRUE(hb_feature_from_string(text.c_str(), -1, &feature)) << text;
    features.push_back(feature);
  }
  return features;
}

struct Shaped {
  std::vector<std::uint16_t> glyphs;
  std::vector<hb_position_t> advances;
};

class Shaper {
 public:
  Shaper(hb_font_t* font, const std::string& feature) : Shaper(font, onlyFeature(feature)) {}
  // Shaping with these features as they are.
  Shaper(hb_font_t* font, std::vector<hb_feature_t> features)
      : font_(font), buffer_(hb_buffer_create()), features_(std::move(features)) {}
  ~Shaper() { hb_buffer_destroy(buffer_); }
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  const std::vector<hb_feature_t>& features() const { return features_; }

  Shaped shape(const std::vector<hb_codepoint_t>& text) {
    hb_buffer_clear_contents(buffer_);
    hb_buffer_add_utf32(buffer_, text.data(), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer_, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer_, HB_SCRIPT_LATIN);
    hb_shape(font_, buffer_, features_.data(), static_cast<unsigned>(features_.size()));
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
    Shaped shaped;
    for (unsigned i = 0; i < count; ++i) {
      shaped.glyphs.push_back(static_cast<std::uint16_t>(infos[i].codepoint));
      shaped.advances.push_back(positions[i].x_advance);
    }
    return shaped;
  }

 private:
  hb_font_t* font_;
  hb_buffer_t* buffer_;
  std::vector<hb_feature_t> features_;
};

// A font of HarfBuzz's over bytes held by the caller, scaled to its units per em, so that
// positions compare with the font's own values.
class Font {
 public:
  explicit Font(const std::string& bytes)
      : blob_(hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                             HB_MEMORY_MODE_READONLY, nullptr, nullptr)),
        face_(hb_face_create(blob_, 0)),
        font_(hb_font_create(face_)) {
    const int upem = static_cast<int>(hb_face_get_upem(face_));
    hb_font_set_scale(font_, upem, upem);
  }
  ~Font() {
    hb_font_destroy(font_);
    hb_face_destroy(face_);
    hb_blob_destroy(blob_);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  hb_font_t* font() const { return font_; }

 private:
  hb_blob_t* blob_;
  hb_face_t* face_;
  hb_font_t* font_;
};

}  // namespace hbtest
